/*
 * Keeps a caret as a token index and an offset into that token's stored text, and moves it, finds
 * it from a point, gives its place on the line and deletes beside it. In rich text, steps and
 * deletions go through KXEditCtrlElement, so that they act on shown characters and leave tags
 * whole. Points lead to a draw piece and from there to token and offset; GetPositionX goes the
 * other way. Both work on the pieces that the drawer holds at that moment.
 */
#include "ui/edit/document/KXEditCtrlPosition.h"

#include "core/containers/KXStringArray.h"
#include "ui/edit/document/KXEditCtrlData.h"
#include "ui/edit/document/KXEditCtrlElement.h"
#include "ui/edit/document/KXEditCtrlTag.h"

#include <algorithm>
#include <vector>

namespace
{

using Piece = KXEditCtrlTextDrawPiece;

// Whether a caret that moves through rich text rests before the element at the index.
bool GetIsStop(const KXString& text, int index, int flags)
{
    const KXEditCtrlElement element = KXEditCtrlElement::Read(text, index);
    // In "<f>x</f>y" the caret can rest at 4, still inside the field, and at 8, behind it. With
    // "b" for "f" there is no stop at 4.
    if (element.m_nKind == KXEditCtrlElement::EKinds::ClosingTag && !(flags & EDIT_STEP_PAST_FIELD_END))
        return KXString(element.m_strName).IsEqualNoCase(kTagField);
    return element.GetIsShown() || !text[index];
}

int FindStopFrom(const KXString& text, int index, int flags)
{
    // The terminator counts as a stop, which ends this loop in text that shows nothing more.
    while (!GetIsStop(text, index, flags))
        index = KXEditCtrlElement::Read(text, index).m_nEnd;
    return index;
}

int FindStopBefore(const KXString& text, int index, int flags)
{
    // Goes back at least one element. At 0 it stays at 0, and it may also end there before a tag,
    // so a caller that needs a shown character has to check.
    do
        index = KXEditCtrlElement::FindStart(text.GetView(), index - 1);
    while (index > 0 && !GetIsStop(text, index, flags));
    return index;
}

// A token's text as the user sees it.
struct DisplayText
{
    // "a<b>&amp;" in rich mode gives the text "a&" and the offsets 0, 4 and 9. The last one is the
    // stored length, so there is one more offset than characters.
    DisplayText(const KXString& stored, bool rich)
    {
        std::wstring shown;
        for (int index = 0; stored[index];)
        {
            const KXEditCtrlElement element = rich ? KXEditCtrlElement::Read(stored, index) : KXEditCtrlElement();
            if (!rich || element.GetIsShown())
            {
                shown += rich ? element.m_cDisplay : stored[index];
                offsets.push_back(index);
            }
            index = rich ? element.m_nEnd : index + 1;
        }
        text = KXString(shown);
        offsets.push_back(stored.GetLength());
    }

    int CountBefore(int offset) const
    {
        // The offsets ascend, as the binary search needs. With 0, 4 and 9, offset 2 inside the tag
        // gives 1.
        return static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
    }

    KXString text;
    // Where each character, and the end, stands in the stored text.
    std::vector<int> offsets;
};

KXRect GetBox(const KXEditCtrlTextDrawer& drawer, const Piece& piece)
{
    const KXRect line = drawer.GetLineRectangle(piece.m_nLine, /*scrolled=*/false);
    return {piece.m_nX, line.top, piece.GetRight(), line.bottom};
}

int FindNearestPiece(const KXEditCtrlTextDrawer& drawer, KXPoint point, bool anyPiece)
{
    int first = 0;
    int last = 0;
    drawer.GetDrawPiecesThatVerticallyContainRectangle(first, last, KXRect(point, KXSize(1, 1)));

    int nearest = -1;
    double nearestSquare = 0;
    for (int index = first; index <= last; index++)
    {
        const Piece& piece = *drawer.GetDrawPiece(index);
        // Pieces without a token or with a negative index, such as a field's label, hold no place
        // for a caret.
        if (!anyPiece && (!piece.m_pToken || piece.m_nIndex < 0))
            continue;
        const KXPoint center = GetBox(drawer, piece).CenterPoint();
        // Taken as doubles, so that the squares of large distances cannot overflow an int.
        const double dx = static_cast<double>(center.x) - point.x;
        const double dy = static_cast<double>(center.y) - point.y;
        if (const double square = dx * dx + dy * dy; nearest < 0 || square < nearestSquare)
        {
            nearest = index;
            nearestSquare = square;
        }
    }
    return nearest;
}

} // namespace

bool KXEditCtrlPosition::GetIsValid() const
{
    // Checks the token alone; the offset may still lie outside its text until SnapToElement has
    // run.
    return m_pData && m_pData->GetTokenAt(m_nToken);
}

bool KXEditCtrlPosition::operator==(const KXEditCtrlPosition& other) const
{
    return m_nToken == other.m_nToken && m_nOffset == other.m_nOffset;
}

bool KXEditCtrlPosition::operator<(const KXEditCtrlPosition& other) const
{
    return m_nToken != other.m_nToken ? m_nToken < other.m_nToken : m_nOffset < other.m_nOffset;
}

bool KXEditCtrlPosition::GetIsTokenEnd() const
{
    return GetIsValid() && m_nOffset >= GetTokenLength();
}

int KXEditCtrlPosition::GetTokenLength() const
{
    return GetToken().GetLength();
}

KXString KXEditCtrlPosition::GetToken() const
{
    return m_pData ? m_pData->GetTokenText(m_pData->GetTokenAt(m_nToken)) : KXString();
}

void KXEditCtrlPosition::SnapToElement()
{
    const KXString text = GetToken();
    const bool rich = m_pData && m_pData->m_bRich;
    // The cut at an unfinished tag has to come first: FindStart returns an index at the very end
    // unchanged, which would leave the caret behind such a tag.
    m_nOffset = std::clamp(m_nOffset, 0, rich ? KXEditCtrlElement::FindUsableEnd(text.GetView()) : text.GetLength());
    if (rich)
        m_nOffset = KXEditCtrlElement::FindStart(text.GetView(), m_nOffset);
}

bool KXEditCtrlPosition::SetFromPoint(KXPoint point, bool addScroll, bool snap, bool anyPiece)
{
    // Cleared first, because the result may be true with nothing found; the caller then sees a
    // token of -1.
    m_nToken = m_nOffset = m_nPiece = -1;
    if (!m_pData || m_pData->m_aryTokens.IsEmpty())
        return false;
    if (addScroll)
        point.Offset(m_pData->m_nScrollX, m_pData->m_nScrollY);
    if (SetFromPointBesideText(point, snap))
        return true;

    const KXEditCtrlTextDrawer& drawer = m_pData->m_Drawer;
    const int nearest = FindNearestPiece(drawer, point, anyPiece);
    // Without snapping the nearest piece counts only if the point is in its box, which has the
    // full height of the line.
    if (nearest >= 0 && (snap || GetBox(drawer, *drawer.GetDrawPiece(nearest)).Contains(point)))
        SetFromPiece(nearest, point.x);
    if (snap && m_nToken < 0)
        End(EDIT_MOVE_TEXT);
    return true;
}

// True when the point lies before or behind all of the text.
bool KXEditCtrlPosition::SetFromPointBesideText(KXPoint point, bool snap)
{
    const KXEditCtrlTextDrawer& drawer = m_pData->m_Drawer;
    const auto& pieces = drawer.GetDrawPieces();
    const KXRect first = pieces.IsEmpty() ? KXRect() : GetBox(drawer, *pieces[0]);
    const KXRect last = pieces.IsEmpty() ? KXRect() : GetBox(drawer, *pieces.GetLast());

    // Above and below count only when snapping, left and right only in a single-line control.
    bool behind = snap && point.y > last.bottom;
    bool before = snap && point.y < first.top;
    if (!behind && !before && !m_pData->m_bMultiLine)
    {
        const bool mirrored = m_pData->m_bRightToLeft;
        behind = (mirrored ? point.x < last.left : point.x > last.right) && point.y >= last.top;
        // Measured from the text area, not from the first piece: a point in the gap before centred
        // text is left to the search for the nearest piece.
        before = mirrored ? point.x > m_pData->m_rcText.right : point.x < m_pData->m_rcText.left;
    }

    if (snap && behind)
        End(EDIT_MOVE_TEXT);
    else if (snap && before)
        Home(EDIT_MOVE_TEXT);
    return behind || before;
}

void KXEditCtrlPosition::SetFromPiece(int pieceIndex, int x)
{
    const KXEditCtrlTextDrawer& drawer = m_pData->m_Drawer;
    const Piece& piece = *drawer.GetDrawPiece(pieceIndex);
    // Stays on the piece that was hit, even where the walk below takes the offset from an earlier
    // one.
    m_nPiece = pieceIndex;
    m_nToken = m_pData->m_aryTokens.Find(piece.m_pToken);
    m_nOffset = piece.m_nIndex;
    if (m_nOffset < 0)
    {
        // The label of a field is no place for a caret, but the marker at the field's end, before it, is.
        while (m_nOffset < 0 && pieceIndex > 0)
            m_nOffset = drawer.GetDrawPiece(--pieceIndex)->m_nIndex;
        return;
    }

    // For a piece from 10 to 18 the middle is 14: x = 15 gives the place behind the character, x =
    // 14 the one before it. Right to left, the sides change over.
    const int middle = (piece.m_nX + piece.GetRight()) / 2;
    const bool inSecondHalf = piece.m_nWidth > 0 && (m_pData->m_bRightToLeft ? x < middle : x > middle);
    // The place behind the last character of a wrapped line is shown on the next line.
    const bool endsLine = piece.m_cCharacter == L'\n' ||
                          (drawer.GetDrawPieceEndOfLine(pieceIndex) && piece.m_nIndex < GetTokenLength() - 1);
    // MoveCharacter rather than an increment, since in rich text the next place may lie behind an
    // entity or several tags.
    if (inSecondHalf && !endsLine)
        MoveCharacter(1);
}

int KXEditCtrlPosition::GetPositionX(int& line) const
{
    line = 0;
    if (!m_pData)
        return 0;

    const KXEditCtrlTextDrawer& drawer = m_pData->m_Drawer;
    const bool mirrored = m_pData->m_bRightToLeft;
    const Piece* piece = drawer.FindDrawPiece(m_nToken, m_nOffset);
    // The piece found may stand before the caret or belong to another token; the caret is then
    // drawn at its far edge.
    const bool behind = piece && (m_nOffset > piece->m_nIndex || piece->m_pToken != m_pData->GetTokenAt(m_nToken));
    // The first piece stands where the text begins, also in centred or right-to-left text, where line 0's left edge
    // does not.
    if (!piece && GetIsValid())
        piece = drawer.GetDrawPiece(0);

    if (piece && !(behind && piece->m_cCharacter == L'\n'))
    {
        line = piece->m_nLine;
        // Left to right, "before" is the left edge and "behind" the right one; mirrored text swaps
        // the two.
        return behind != mirrored ? piece->GetRight() : piece->m_nX;
    }

    // Behind a line break the caret belongs at the start of the following line. Without a piece
    // the line stays 0.
    if (piece)
        line = piece->m_nLine + 1;
    const KXRect rect = drawer.GetLineRectangle(line, /*scrolled=*/false);
    return mirrored ? rect.right : rect.left;
}

bool KXEditCtrlPosition::Home(KXEditMoveModes mode)
{
    MoveToEdge(-1, mode);
    return true;
}

bool KXEditCtrlPosition::End(KXEditMoveModes mode)
{
    MoveToEdge(1, mode);
    return true;
}

void KXEditCtrlPosition::MoveToEdge(int direction, KXEditMoveModes mode)
{
    if (mode == EDIT_MOVE_LINE && m_pData)
        return MoveToLineEdge(direction);
    if (mode != EDIT_MOVE_RUN && mode != EDIT_MOVE_WORD)
    {
        const int count = m_pData ? m_pData->m_aryTokens.GetCount() : 0;
        // The token is set before the offset, because GetTokenLength reads it. With no tokens, End
        // leaves -1 and so an invalid position.
        m_nToken = direction < 0 ? 0 : count - 1;
        m_nOffset = direction < 0 ? 0 : GetTokenLength();
        return;
    }

    // The tests for a token's edge below compare the offset, so it must first be brought into the
    // text.
    SnapToElement();
    if (!GetIsValid())
        return;
    // A wizard item is crossed as a whole, from wherever in it the caret stands.
    if ((direction < 0 ? m_nOffset == 0 : GetIsTokenEnd()) || m_pData->GetTokenAt(m_nToken)->GetIsWizardItem())
    {
        if (!MoveToken(direction) && direction < 0)
            m_nOffset = 0;
        return;
    }

    MoveToRunEdge(direction);
    // In "ab cd", End from 0 reaches 2 and steps over the blank to 3. Home from 3 reaches the
    // blank's start at 2 and needs a second run to get to 0.
    if (mode != EDIT_MOVE_WORD || !GetIsBeforeBlank())
        return;
    if (direction < 0)
        Home(EDIT_MOVE_RUN);
    else
        MoveCharacter(1);
}

void KXEditCtrlPosition::MoveToLineEdge(int direction)
{
    int line = 0;
    GetPositionX(line);
    // The rectangle is scrolled and SetFromPoint adds the scroll offset again, so the two must be
    // changed together.
    const KXRect rect = m_pData->m_Drawer.GetLineRectangle(line, /*scrolled=*/true);
    const int x = (direction < 0) != m_pData->m_bRightToLeft ? rect.left : rect.right;
    SetFromPoint({x, rect.CenterPoint().y}, /*addScroll=*/true, /*snap=*/true, /*anyPiece=*/false);
}

void KXEditCtrlPosition::MoveToRunEdge(int direction)
{
    const DisplayText display(GetToken(), m_pData->m_bRich);
    KXStringArray runs;
    KXNumberArray<int> types;
    // Blanks are kept as runs so that the lengths of the runs add up to an index into the display
    // text.
    display.text.Tokenize(runs, types, /*skipWhitespace=*/false, /*wordCharacters=*/true);

    // An offset inside markup counts the characters shown before it, so that a caret beside a tag still moves; a run
    // starts at its first shown character, after the tags that open it.
    const int character = display.CountBefore(m_nOffset) - (direction < 0 ? 1 : 0);
    // In "ab <b>cd</b>" the offsets are 0, 1, 2, 6, 7 and 12. End from 3 counts three characters,
    // finds "cd" and goes to offsets[5], 12. Home from 12 looks at character 4, one place into
    // "cd", and goes to offsets[3], 6.
    int place = 0;
    const int run = runs.FindStringByOverallCharacterIndex(character, &place);
    if (run >= 0)
        m_nOffset = display.offsets[character - place + (direction < 0 ? 0 : runs[run].GetLength())];
}

bool KXEditCtrlPosition::MoveCharacter(int direction, int flags)
{
    if (direction == 0 || !GetIsValid())
        return false;

    const KXString text = GetToken();
    m_nOffset = std::clamp(m_nOffset, 0, text.GetLength());
    if (!m_pData->m_bRich || (flags & EDIT_STEP_RAW))
    {
        m_nOffset = std::clamp(m_nOffset + (direction > 0 ? 1 : -1), 0, text.GetLength());
    }
    else if (direction > 0)
    {
        // Read needs an element's start; from the middle of a tag it would take the tag's letters
        // for text.
        SnapToElement();
        m_nOffset = FindStopFrom(text, KXEditCtrlElement::Read(text, m_nOffset).m_nEnd, flags);
    }
    else
    {
        m_nOffset = FindStopBefore(text, m_nOffset, flags);
    }
    // Also true at either end of the token, where the offset cannot go further.
    return true;
}

bool KXEditCtrlPosition::MoveToken(int direction)
{
    const int token = m_nToken + (direction > 0 ? 1 : -1);
    // The neighbour is tested before anything changes, so a failed move leaves the position as it
    // was.
    if (direction == 0 || !GetIsValid() || !m_pData->GetTokenAt(token))
        return false;

    m_nToken = token;
    m_nOffset = direction > 0 ? 0 : GetTokenLength();
    return true;
}

bool KXEditCtrlPosition::DeleteCharacter(int direction)
{
    if (direction == 0 || !GetIsValid())
        return false;

    // Each way deletes the next character on its own side, passing over token ends and tokens that show nothing, such
    // as several tags in a row: at a token's end a forward delete takes the next token's first character, where
    // stepping forward and deleting backwards would take the one before the caret.
    SnapToElement();
    // Works on a copy, so that the caret does not wander to another token when nothing is found to
    // delete.
    KXEditCtrlPosition target = *this;
    while (!target.DeleteInToken(direction))
    {
        if (!target.MoveToken(direction))
            return false;
        if (target.GetTokenLength() == 0)
            break;
    }
    *this = target;
    // A token that still holds tags has a length and stays; one with no stored text left is
    // removed.
    return GetTokenLength() > 0 || DeleteCurrentToken(direction);
}

bool KXEditCtrlPosition::DeleteInToken(int direction)
{
    KXString text = GetToken();
    int start = direction > 0 ? m_nOffset : m_nOffset - 1;
    int end = start + 1;
    if (m_pData->m_bRich)
    {
        start = direction > 0 ? FindStopFrom(text, m_nOffset, EDIT_STEP_PAST_FIELD_END)
                              : FindStopBefore(text, m_nOffset, EDIT_STEP_PAST_FIELD_END);
        const KXEditCtrlElement element = KXEditCtrlElement::Read(text, start);
        // Going back, an unchanged offset means that nothing stands before the caret; the element
        // there lies on the other side and must not go.
        if (!element.GetIsShown() || (direction < 0 && start == m_nOffset))
            return false;
        end = element.m_nEnd;
    }
    if (start < 0 || end > text.GetLength())
        return false;

    // Only the character's own span goes. Backwards from 8 in "<b>x</b>y" this removes 3 to 4, and
    // "<b></b>y" remains with the caret at 3.
    text.RemoveMid(start, end - start);
    m_pData->GetTokenAt(m_nToken)->SetToken(text);
    m_nOffset = start;
    return true;
}

bool KXEditCtrlPosition::DeleteCurrentToken(int direction)
{
    if (!GetIsValid())
        return false;

    // Without a previous token the next one takes the slot, and an offset into the removed text means nothing in it.
    const int token = m_nToken;
    // The step back comes before the removal, while the indices still hold; an earlier token's
    // index is not shifted by it.
    if (direction >= 0 || !MoveToken(-1))
        m_nOffset = 0;
    m_pData->m_aryTokens.RemoveAt(token);
    if (m_pData->m_aryTokens.IsEmpty())
        m_pData->m_aryTokens.Add(m_pData->CreateToken({}));
    // After the last of several tokens has gone, the index is one too high, and the caret goes to
    // the end of what remains.
    if (!GetIsValid())
        End(EDIT_MOVE_TEXT);
    return true;
}

// After the removal of 2 to 5, offset 7 becomes 4, offset 3 falls back to 2, and 2 or less stays.
// The caller must know that the span lay in this token.
bool KXEditCtrlPosition::UpdateAfterDeleteRange(int start, int end)
{
    if (m_nOffset > start)
        m_nOffset = std::max(m_nOffset - (end - start), start);
    return true;
}
