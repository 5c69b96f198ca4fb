#pragma once

#include "core/services/Geometry.h"
#include "core/text/KXString.h"

class KXEditCtrlData;

// How far Home and End go.
enum KXEditMoveModes
{
    EDIT_MOVE_TEXT = 0,
    EDIT_MOVE_RUN = 1,  // to the edge of a word, a number or a run of blanks
    EDIT_MOVE_WORD = 2, // the same, and on over a blank
    EDIT_MOVE_LINE = 3,
};

enum KXEditStepFlags
{
    EDIT_STEP_RAW = 1,            // one character of the stored text, markup or not
    EDIT_STEP_PAST_FIELD_END = 2, // no stop before the closing tag of a field
};

// Which ends of a range an operation acts on.
enum KXEditRangeEnds
{
    EDIT_CARET = 1,
    EDIT_ANCHOR = 2,
    EDIT_BOTH = 3,
};

// A place in an edit control's text: before the character at an offset in a token's stored text. Of a direction only
// the sign counts.
class KXEditCtrlPosition
{
public:
    explicit KXEditCtrlPosition(KXEditCtrlData* data = nullptr, int token = -1, int offset = -1)
        : m_nToken(token), m_nOffset(offset), m_pData(data)
    {}

    bool GetIsValid() const;
    // Both compare token and offset only.
    bool operator==(const KXEditCtrlPosition& other) const;
    bool operator<(const KXEditCtrlPosition& other) const;

    // With `snap` a point beside the text gives the nearest place; without, it leaves the position invalid. Only
    // `anyPiece` finds the label of a field. False when there are no tokens.
    bool SetFromPoint(KXPoint point, bool addScroll, bool snap, bool anyPiece);
    // Unscrolled.
    int GetPositionX(int& line) const;

    bool Home(KXEditMoveModes mode);
    bool End(KXEditMoveModes mode);
    // Stays within the token. The flags are KXEditStepFlags.
    bool MoveCharacter(int direction, int flags = 0);
    bool MoveToken(int direction);
    // Brings the offset into the token's text and, in rich mode, out of the middle of an element or an unfinished tag.
    void SnapToElement();

    bool GetIsTokenEnd() const;
    int GetTokenLength() const;
    KXString GetToken() const;

    // Removes the next or the previous display character, never a tag, and a token that this leaves empty.
    bool DeleteCharacter(int direction);
    // The last token is replaced by an empty one.
    bool DeleteCurrentToken(int direction);
    // Follows the removal of that span from the token's text.
    bool UpdateAfterDeleteRange(int start, int end);

    int m_nToken;
    int m_nOffset;
    // The draw piece on which SetFromPoint found it, or -1.
    int m_nPiece = -1;
    KXEditCtrlData* m_pData;

private:
    bool SetFromPointBesideText(KXPoint point, bool snap);
    void SetFromPiece(int piece, int x);
    void MoveToEdge(int direction, KXEditMoveModes mode);
    void MoveToLineEdge(int direction);
    void MoveToRunEdge(int direction);
    bool GetIsBeforeBlank() const { return GetToken().GetAt(m_nOffset) == L' '; }
    bool DeleteInToken(int direction);
};

// A selection. Its operations scroll what they move into view, and give up an offered completion.
class KXEditCtrlPositionRange
{
public:
    explicit KXEditCtrlPositionRange(KXEditCtrlData* data = nullptr) : m_Caret(data), m_Anchor(data), m_pData(data) {}

    const KXEditCtrlPosition& GetEarlier() const { return m_Anchor < m_Caret ? m_Anchor : m_Caret; }
    const KXEditCtrlPosition& GetLater() const { return m_Anchor < m_Caret ? m_Caret : m_Anchor; }
    bool GetIsRangeSelected(bool* whole = nullptr) const;
    // The earlier end first. False when nothing is selected.
    bool GetRangePositionX(int& x1, int& x2, int& line1, int& line2) const;

    // With EDIT_BOTH these two move the caret and put the anchor on it.
    bool Move(int count, KXEditRangeEnds which, int flags = 0);
    bool MoveCharacter(int direction, KXEditRangeEnds which, bool ensureVisible, int flags = 0);

    bool Home(KXEditMoveModes mode, KXEditRangeEnds which);
    bool End(KXEditMoveModes mode, KXEditRangeEnds which);
    bool SetPosition(KXEditCtrlPosition position, KXEditRangeEnds which);
    bool SetPosition(KXPoint point, bool addScroll, KXEditRangeEnds which, bool anyPiece);
    // An end that names no token goes to the start of the text. The flag is not read.
    bool Validate(bool = true);

    // Removes the selected display characters or, without any, the one beside the caret. The caller then updates the
    // data. When all is selected it clears the data, whose owner hears of that at once and may destroy the control.
    void Delete(int direction);

    KXEditCtrlPosition m_Caret;
    KXEditCtrlPosition m_Anchor;
    KXEditCtrlData* m_pData;

private:
    template <class Change>
    bool ChangeEnds(KXEditRangeEnds which, Change change);
    void DeleteSelected();
};
