/*
 * Keeps the scroll position as a destination plus a lag that shrinks to zero. SetScroll moves the
 * destination while the lag absorbs the step, so the view stays put until FollowScrollDestination
 * either drops the lag or starts an animation that UpdateAnimatedScroll advances. Both
 * EnsureVisible overloads and LoadState end up in SetScroll, which lays out first, clamps, and
 * flags what changed. Layout, selecting and expanding can destroy the control, hence the probes
 * that are asked before members are touched again.
 */
#include "ui/report/KXReportCtrlLayout.h"

#include <algorithm>
#include <cmath>

namespace
{

// Room below the last item of a list that scrolls.
constexpr int kBottomSlack = 20;
constexpr int kEnsureVisibleMargin = 12;
constexpr float kRubberBandSpeed = 12;
constexpr float kRubberBandSnap = 0.1f;

enum EStateEntries
{
    STATE_SCROLL_X,
    STATE_SCROLL_Y,
    STATE_FIRST_PATH,
};

// The scroll positions, along one axis, that show the start and the end of a span with a margin.
struct Stops
{
    // For a span of 500 to 520, a margin of 12 and a view of 200, start is 488 and end is 332:
    // positions between them show the whole span. From 0 the nearest is 332, from 600 it is 488,
    // and the middle is 410. GetNearest needs end to be no larger than start, so callers check
    // GetFits first.
    Stops(int spanStart, int spanEnd, int margin, int view) : start(spanStart - margin), end(spanEnd + margin - view) {}

    bool GetFits() const { return end < start; }
    int GetNearest(int position) const { return std::clamp(position, end, start); }
    int GetMiddle() const { return (start - end) / 2 + end; }

    int start;
    int end;
};

int ClampScroll(int position, int maximum)
{
    // The lower bound is applied last, because the maximum can be negative when everything fits.
    return std::max(std::min(position, maximum), 0);
}

int GetScrollChanges(KXPoint before, KXPoint after)
{
    const int changes =
        (before.x != after.x ? REPORT_CHANGE_SCROLL_X : 0) | (before.y != after.y ? REPORT_CHANGE_SCROLL_Y : 0);
    return changes != 0 ? changes | REPORT_CHANGE_DATA : 0;
}

} // namespace

int KXReportCtrlLayout::GetMaximumScrollX()
{
    const int width = GetItemsRect().Width();
    return m_nDataWidth - width;
}

int KXReportCtrlLayout::GetMaximumScrollY()
{
    const int height = GetItemsRect().Height();
    // Data 1000 high in a view of 300 scrolls to 720; data that fits gets no slack.
    return m_nDataHeight - height + (m_nDataHeight > height ? kBottomSlack : 0);
}

KXPoint KXReportCtrlLayout::GetScrollPosition() const
{
    // While a page is being chosen, hit tests must see where the view will end up, not the frame
    // on display.
    if (m_bInScrollSelect)
        return m_ptScrollDestination;
    const KXVector3 lag = m_ScrollLag.GetVector();
    const auto round = [](int destination, double by) { return static_cast<int>(std::lround(destination + by)); };
    return {round(m_ptScrollDestination.x, lag.x), round(m_ptScrollDestination.y, lag.y)};
}

void KXReportCtrlLayout::MoveScrollDestination(KXPoint destination)
{
    // Going from 100 to 300 with no lag gives a step of 200 and a lag of -200, so the displayed
    // position is still 100.
    const KXPoint step = destination - std::exchange(m_ptScrollDestination, destination);
    m_ScrollLag.SetVector(m_ScrollLag.GetVector() -
                          KXVector3{static_cast<float>(step.x), static_cast<float>(step.y), 0});
}

bool KXReportCtrlLayout::SetScroll(int x, int y, bool animate)
{
    const CProbe probe(this);
    LayoutReportControl(/*force=*/false);
    if (!probe.Survived())
        return false;

    const KXPoint before = m_ptScrollDestination;
    const KXPoint shownBefore = GetScrollPosition();
    MoveScrollDestination({x == kKeepScroll || !GetAllowScrollX() ? before.x : ClampScroll(x, GetMaximumScrollX()),
                           y == kKeepScroll || !GetAllowScrollY() ? before.y : ClampScroll(y, GetMaximumScrollY())});
    // A SetScroll nested in the selection skips both the snap and the follow; the outer call does
    // the following for it.
    if (m_bPagePerItem && !m_bInScrollSelect && m_ptScrollDestination.y != before.y)
        SnapToPage();
    if (!probe.Survived())
        return true;
    if (!m_bInScrollSelect)
        FollowScrollDestination(animate);

    // Cutting an animation short moves the view as well.
    const bool changed = m_ptScrollDestination != before;
    AppendDataChangeFlag(GetScrollChanges(before, m_ptScrollDestination) |
                         GetScrollChanges(shownBefore, GetScrollPosition()));
    return changed;
}

void KXReportCtrlLayout::SnapToPage()
{
    const CProbe probe(this);
    m_bInScrollSelect = true;
    // With pages 400 high and no margins, a destination of 250 puts the center at 450, inside the
    // second page, and snaps to 400.
    if (KXReportCtrlItem* item = HitTest(m_rcItems.CenterPoint()))
    {
        MoveScrollDestination({m_ptScrollDestination.x, ClampScroll(item->GetRect().top, GetMaximumScrollY())});
        Select(item, /*add=*/false, SWITCH_ON, /*ensureVisible=*/false);
    }
    if (probe.Survived())
        m_bInScrollSelect = false;
}

void KXReportCtrlLayout::FollowScrollDestination(bool animate)
{
    if (GetScrollPosition() == m_ptScrollDestination && m_ScrollLag.GetActionCount() == 0)
        return;
    if (!animate)
    {
        // The frame loop is left running; UpdateAnimatedScroll finds no actions on its next frame
        // and stops it.
        m_ScrollLag.RemoveAllActions();
        m_ScrollLag.SetVector({});
        return;
    }

    m_ScrollLag.RubberBandToPoint({}, kRubberBandSpeed, kRubberBandSnap, /*stopOnSnap=*/true, /*second=*/false);
    if (!std::exchange(m_bScrollAnimating, true))
    {
        m_timerScroll.Reset();
        StartAnimatedScrollLoop();
    }
}

bool KXReportCtrlLayout::UpdateAnimatedScroll()
{
    const KXPoint before = GetScrollPosition();
    m_ScrollLag.Update(static_cast<float>(m_timerScroll.GetElapsedMS(/*reset=*/true)));
    if (m_ScrollLag.GetActionCount() == 0 && std::exchange(m_bScrollAnimating, false))
        StopAnimatedScrollLoop();

    // Positions are compared in whole pixels, so a frame that does not change the rounded position
    // reports no move.
    const int changes = GetScrollChanges(before, GetScrollPosition());
    if (changes != 0)
        AppendDataChangeFlag(changes);
    return changes != 0;
}

bool KXReportCtrlLayout::EnsureVisible(KXReportCtrlItem* item, bool includeNext, EEnsureVisibleModes mode, bool animate)
{
    if (GetItemsRect().IsEmpty() || !GetContainsItem(item))
        return false;

    const CProbe probe(this);
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    for (KXReportCtrlItem* parent = item->GetParent(); parent; parent = parent->GetParent())
    {
        Expand(parent);
        if (!probe.Survived(item))
            return false;
    }
    LayoutReportControl(/*force=*/false);
    if (!probe.Survived(item) || item->GetRect().IsEmpty())
        return false;

    // The neighbor goes first and the item itself last, so the item wins when both do not fit.
    if (includeNext && item->GetNumberChildren() > 0)
    {
        KXReportCtrlItem* next = item->GetNextSibling();
        if (!next && item->GetFlag(ITEM_EXPANDED))
            next = item->GetChild(item->GetNumberChildren() - 1);
        EnsureVisible(next, /*includeNext=*/false, ENSURE_MINIMAL, /*animate=*/true);
    }
    return probe.Survived(item) && EnsureVisible(GetItemShownSpan(item), mode, kEnsureVisibleMargin, animate);
}

KXRect KXReportCtrlLayout::GetItemShownSpan(KXReportCtrlItem* item) const
{
    // The last item of a row reaches to the right edge of the view whatever it draws, and draws on past it when it is
    // wider. Across, only what it draws counts, so that an item whose text is in view needs no sideways scroll.
    KXRect span = item->GetRect();
    const int ideal = item->GetIdealWidth(/*exact=*/false, /*textOnly=*/false);
    if (ideal <= 0)
        return span;
    // In a view 300 wide and with an ideal width of 250, an item from 0 to 200 stays as it is,
    // while one from 200 to 300 becomes 200 to 450.
    const bool endsRow = span.right >= m_rcItems.Width();
    span.right = endsRow ? span.left + ideal : std::min(span.right, span.left + ideal);
    return span;
}

bool KXReportCtrlLayout::EnsureVisible(KXRect dataRect, EEnsureVisibleModes mode, int margin, bool animate)
{
    if (dataRect == KXRect())
        return false;

    const KXSize view = GetItemsRect().Size();
    const Stops across(dataRect.left, dataRect.right, margin, view.cx);
    const Stops down(dataRect.top, dataRect.bottom, margin, view.cy);
    KXPoint to = m_ptScrollDestination;
    switch (mode)
    {
    // A span too wide for the view causes no sideways move; one too tall is centered if it is out
    // of view and otherwise left alone.
    case ENSURE_MINIMAL:
        if (across.GetFits())
            to.x = across.GetNearest(to.x);
        if (down.GetFits())
            to.y = down.GetNearest(to.y);
        else if (GetItemRectVisibleState(dataRect) != VISIBLE_STATE_IN_VIEW)
            to.y = down.GetMiddle();
        break;
    case ENSURE_LEADING_EDGE:
        to.x = across.GetFits() ? across.GetNearest(to.x) : std::min(to.x, across.start);
        to.y = down.GetFits() ? down.GetNearest(to.y) : down.start;
        break;
    case ENSURE_CENTER:
        to = {across.GetMiddle(), down.GetMiddle()};
        break;
    case ENSURE_CENTER_VERTICALLY:
        to.y = down.GetMiddle();
        break;
    case ENSURE_TOP_LEFT:
        to = dataRect.TopLeft();
        break;
    }
    // The margin can push a target below zero, and -1 would be taken for kKeepScroll: an item
    // starting at 11 with a margin of 12 would leave the position as it was.
    return SetScroll(std::max(to.x, 0), std::max(to.y, 0), animate);
}

bool KXReportCtrlLayout::SaveState(KXStringArray& state, bool expanded)
{
    state = {KXIntString(GetScrollX()), KXIntString(GetScrollY())};
    return GetExpandedPaths(state, expanded, /*clear=*/false, /*sameStateAncestors=*/true);
}

bool KXReportCtrlLayout::LoadState(const KXStringArray& state, bool expanded, bool loadExpansion, bool loadScroll)
{
    const auto number = [&](int index) { return state.GetIsValidIndex(index) ? state[index].GetInt() : 0; };
    const CProbe probe(this);
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    if (loadExpansion)
        ExpandPaths(state, expanded, STATE_FIRST_PATH);
    // Scrolling comes after the expansion because the target is clamped to the data height, which
    // items still collapsed would make too small. Entries that are absent count as 0.
    if (loadScroll && probe.Survived())
        SetScroll(number(STATE_SCROLL_X), number(STATE_SCROLL_Y), /*animate=*/true);
    return true;
}
