#pragma once

#include "core/services/Colors.h"
#include "core/services/Geometry.h"
#include "ui/window/KXFont.h"

class CGDIBuffer;
class KXEditCtrlData;
class KXEditCtrlToken;

struct KXEditCtrlTextDrawFormat
{
    explicit KXEditCtrlTextDrawFormat(KXEditCtrlData* owner) : m_pOwner(owner) {}

    KXEditCtrlData* m_pOwner;
    // None is the control's main font.
    KXFont m_font;
    uint32_t m_nColor = kDefaultColor;
    bool m_bUnderline = false;
};

// One character as it is laid out, unscrolled. A piece lives until the next layout.
struct KXEditCtrlTextDrawPiece
{
    enum EFlags
    {
        PIECE_LAST = 1,
        PIECE_SPELL_CHECKED = 2,
        PIECE_MISSPELT = 4,
        PIECE_LINK = 8,
        PIECE_WEBSITE = 16, // a link while Command is held
    };

    // The character of a piece that is never drawn and only gives the caret a place to stand.
    static constexpr wchar_t kMarker = 0;

    void UpdateDrawSize(KXEditCtrlData* data);
    void Draw(KXEditCtrlData* data, CGDIBuffer* buffer, KXRect rect, bool hot) const;

    // As of now: it asks whether Command is held.
    bool GetIsLink() const;
    int GetRight() const { return m_nX + m_nWidth; }

    wchar_t m_cCharacter = kMarker;
    KXEditCtrlToken* m_pToken = nullptr;
    // Where its element begins in the token's text; -1 in the label of a field.
    int m_nIndex = 0;
    // In the label of a field, where the field's opening tag begins.
    int m_nTagPosition = -1;
    int m_nLine = 0;
    int m_nX = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFlags = 0;
    KXEditCtrlTextDrawFormat* m_pFormat = nullptr;
};
