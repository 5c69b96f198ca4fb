/*
 * Moves and deletes with a selection of two ends, of which either may come first in the text.
 * Home, End and SetPosition change the chosen ends one by one through ChangeEnds, while
 * MoveCharacter moves one end and may put the anchor on the caret. Delete first validates both
 * ends, then removes shown characters from the stored tokens and finally joins both ends at the
 * caret.
 */
#include "ui/edit/document/KXEditCtrlPosition.h"

#include "ui/edit/document/KXEditCtrlData.h"
#include "ui/edit/document/KXEditCtrlElement.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Removes the display characters between two element boundaries, and gives the place where the first of them stood.
int RemoveShown(KXString& text, int start, int end, bool rich)
{
    // Collects the head, then the markup met within the span, then the tail. From 0 to 5 in
    // "a<b>cd</b>e" the "a" and "c" go and "<b>d</b>e" remains. Plain text skips the loop and
    // loses the whole span.
    KXString kept = text.Left(start);
    int gap = -1;
    for (int index = start; rich && index < end && text[index];)
    {
        const KXEditCtrlElement element = KXEditCtrlElement::Read(text, index);
        if (!element.GetIsShown())
            kept.Append(text.GetString() + index, element.m_nEnd - index);
        else if (gap < 0)
            gap = index;
        index = element.m_nEnd;
    }
    text = kept + text.Mid(end);
    // Nothing before the first removed character changes, so its old index also holds in the new
    // text. If only markup was met, the start is given.
    return std::max(gap, start);
}

} // namespace

template <class Change>
bool KXEditCtrlPositionRange::ChangeEnds(KXEditRangeEnds which, Change change)
{
    // With both ends, each moves from its own place, and the anchor is the last to be scrolled
    // into view.
    for (const KXEditRangeEnds end : {EDIT_CARET, EDIT_ANCHOR})
    {
        if (!(which & end))
            continue;
        KXEditCtrlPosition& position = end == EDIT_CARET ? m_Caret : m_Anchor;
        change(position);
        if (m_pData)
        {
            m_pData->ForgetAutoComplete();
            m_pData->EnsureVisible(position);
        }
    }
    return true;
}

bool KXEditCtrlPositionRange::GetIsRangeSelected(bool* whole) const
{
    const bool selected = m_Caret != m_Anchor && (m_Caret.GetIsValid() || m_Anchor.GetIsValid());
    if (whole)
    {
        // GetIsTokenEnd fails for an end without data, so it has to be tested before last.m_pData
        // is used.
        const KXEditCtrlPosition& last = GetLater();
        *whole = selected && GetEarlier() == KXEditCtrlPosition(m_pData, 0, 0) && last.GetIsTokenEnd() &&
                 last.m_nToken == last.m_pData->m_aryTokens.GetCount() - 1;
    }
    return selected;
}

bool KXEditCtrlPositionRange::GetRangePositionX(int& x1, int& x2, int& line1, int& line2) const
{
    x1 = x2 = line1 = line2 = 0;
    if (!GetIsRangeSelected())
        return false;

    x1 = GetEarlier().GetPositionX(line1);
    x2 = GetLater().GetPositionX(line2);
    return true;
}

bool KXEditCtrlPositionRange::Move(int count, KXEditRangeEnds which, int flags)
{
    // Only the last step scrolls. The count itself serves as the direction, since its sign is all
    // that matters.
    for (int remaining = std::abs(count); remaining > 0; remaining--)
        MoveCharacter(count, which, /*ensureVisible=*/remaining == 1, flags);
    return true;
}

bool KXEditCtrlPositionRange::MoveCharacter(int direction, KXEditRangeEnds which, bool ensureVisible, int flags)
{
    if (!m_pData || !(which & EDIT_BOTH))
        return false;

    KXEditCtrlPosition& position = which == EDIT_ANCHOR ? m_Anchor : m_Caret;
    const bool moved = position.MoveCharacter(direction, flags);
    // Joins the ends even when the caret could not move, which is why EDIT_BOTH reports success
    // below.
    if (which == EDIT_BOTH)
        m_Anchor = m_Caret;
    m_pData->ForgetAutoComplete();
    if (ensureVisible)
        m_pData->EnsureVisible(position);
    return moved || which == EDIT_BOTH;
}

bool KXEditCtrlPositionRange::Home(KXEditMoveModes mode, KXEditRangeEnds which)
{
    return ChangeEnds(which, [mode](KXEditCtrlPosition& end) { end.Home(mode); });
}

bool KXEditCtrlPositionRange::End(KXEditMoveModes mode, KXEditRangeEnds which)
{
    return ChangeEnds(which, [mode](KXEditCtrlPosition& end) { end.End(mode); });
}

bool KXEditCtrlPositionRange::SetPosition(KXEditCtrlPosition position, KXEditRangeEnds which)
{
    return ChangeEnds(which, [&position](KXEditCtrlPosition& end) { end = position; });
}

bool KXEditCtrlPositionRange::SetPosition(KXPoint point, bool addScroll, KXEditRangeEnds which, bool anyPiece)
{
    KXEditCtrlPosition position(m_pData);
    position.SetFromPoint(point, addScroll, /*snap=*/true, anyPiece);
    return SetPosition(position, which);
}

bool KXEditCtrlPositionRange::Validate(bool)
{
    for (KXEditCtrlPosition* end : {&m_Caret, &m_Anchor})
    {
        if (end->GetIsValid())
            end->SnapToElement();
        else
            end->Home(EDIT_MOVE_TEXT);
    }
    return true;
}

void KXEditCtrlPositionRange::Delete(int direction)
{
    if (!m_pData)
        return;

    // RemoveShown starts reading at the selection's edges, so these must be element boundaries
    // first.
    Validate();
    bool whole = false;
    const bool selected = GetIsRangeSelected(&whole);
    // Returns at once: clearing may destroy the control, so no member may be touched afterwards.
    if (whole)
        return m_pData->Clear();

    if (selected)
        DeleteSelected();
    else if (!m_Caret.DeleteCharacter(direction))
        m_Caret.MoveCharacter(direction);
    SetPosition(m_Caret, EDIT_BOTH);
}

// Leaves the caret in the gap.
void KXEditCtrlPositionRange::DeleteSelected()
{
    // Copies, because GetEarlier and GetLater refer to the members and the caret is overwritten
    // next.
    const KXEditCtrlPosition first = GetEarlier();
    const KXEditCtrlPosition last = GetLater();
    m_Caret = first;
    // Runs backwards, so that removing a token shifts none still to be visited, and the caret's
    // final offset comes from the first token. From (0,1) to (2,2) in "abc", "def", "ghi" this
    // leaves "a" and "i", with the caret at (0,1).
    for (int index = last.m_nToken; index >= first.m_nToken; index--)
    {
        KXEditCtrlToken* token = m_pData->GetTokenAt(index);
        KXString text = token->GetToken();
        const int start = index == first.m_nToken ? first.m_nOffset : 0;
        const int end = index == last.m_nToken ? last.m_nOffset : text.GetLength();
        m_Caret.m_nOffset = RemoveShown(text, start, end, m_pData->m_bRich);
        token->SetToken(text);
        // The first token stays for now, because the caret's index names it; if empty, it is
        // removed after the loop.
        if (text.IsEmpty() && index > first.m_nToken)
            m_pData->m_aryTokens.RemoveAt(index);
    }
    if (m_Caret.GetTokenLength() == 0)
        m_Caret.DeleteCurrentToken(-1);
}
