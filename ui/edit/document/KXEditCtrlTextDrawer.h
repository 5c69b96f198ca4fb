#pragma once

#include "core/containers/CBlockDataContainer.h"
#include "core/containers/KXArray.h"
#include "ui/edit/document/KXEditCtrlTextDrawPiece.h"

class CLayoutHelper;

// Lays the tokens of an edit control out on lines and paints them. Pieces and lines are in client coordinates without
// the scroll offsets, and no piece may be kept across a layout.
class KXEditCtrlTextDrawer
{
public:
    explicit KXEditCtrlTextDrawer(KXEditCtrlData* owner);

    // A multi-line text always ends with an empty line.
    bool Layout(KXRect rect);
    bool Draw(CGDIBuffer* buffer, KXPoint mouse);

    // 0 until the first layout.
    int GetLayoutCount() const { return m_nLayoutCount; }
    int GetLineCount() const { return m_aryLines.GetCount(); }
    // All zero when there is no such line.
    KXRect GetLineRectangle(int line, bool scrolled) const;

    const KXPointerArray<KXEditCtrlTextDrawPiece>& GetDrawPieces() const { return m_aryPieces; }
    // Null when there is no such piece.
    const KXEditCtrlTextDrawPiece* GetDrawPiece(int piece) const;
    // The piece that begins at the offset or else the last one before it, which may belong to an earlier token.
    const KXEditCtrlTextDrawPiece* FindDrawPiece(int tokenIndex, int index) const;
    // Whether nothing with a width follows it on its line.
    bool GetDrawPieceEndOfLine(int piece) const;
    // An inclusive range: all pieces when none is on a line that meets the rectangle.
    void GetDrawPiecesThatVerticallyContainRectangle(int& first, int& last, KXRect rect) const;

    // For tokens, during a layout. No format is the default one.
    KXEditCtrlTextDrawPiece* CreateDrawPiece(KXEditCtrlTextDrawFormat* format);

private:
    struct Filling;

    bool UpdateDrawPieces(KXEditCtrlToken* token, Filling& filling);
    void LayoutDrawPieces(int first, KXEditCtrlToken* token, Filling& filling);
    void LayoutDrawPiecesOutputChunk(KXEditCtrlToken* token, Filling& filling);
    void LayoutDrawPiecesLineBreak(Filling& filling);
    void CenterHorizontally(int slack);

    void FindHoveredLink(KXPoint mouse, int& first, int& last) const;
    void CheckSpelling(KXEditCtrlTextDrawPiece& piece) const;

    KXEditCtrlData* m_pOwner;
    int m_nLayoutCount = 0;
    CBlockDataContainer m_PieceStore;
    KXPointerArray<KXEditCtrlTextDrawPiece> m_aryPieces;
    KXOwnedPtrArray<KXEditCtrlTextDrawFormat> m_aryFormats;
    KXArray<KXRect> m_aryLines;
};
