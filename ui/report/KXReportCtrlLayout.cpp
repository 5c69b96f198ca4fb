#include "ui/report/KXReportCtrlLayout.h"

#include "ui/window/CLayoutHelper.h"
#include "ui/window/KXWnd.h"

#include <algorithm>

namespace
{

// A control that is smaller across a scrollbar does not get it.
constexpr int kMinimumSizeForScrollbar = 40;

} // namespace

void KXReportCtrlLayout::AppendDataChangeFlag(int flags)
{
    if (flags & REPORT_CHANGES_LAYOUT)
        m_bLayoutPending = true;
    if (flags & REPORT_CHANGE_SCROLL_X)
        m_bChildControlsPending = true;
    if (flags & REPORT_CHANGES_SCROLL)
        m_bScrollbarsPending = true;
    KXReportCtrlData::AppendDataChangeFlag(flags);
}

bool KXReportCtrlLayout::GetExpandButtonOnRight(const KXReportCtrlItem* item) const
{
    return GetItemIsAtRoot(item) ? m_bTopLevelExpandOnRight : m_bNestedExpandOnRight;
}

void KXReportCtrlLayout::SetExpandButtonsOnRight(bool topLevel, bool nested)
{
    ChangeSetting(m_bTopLevelExpandOnRight, topLevel);
    ChangeSetting(m_bNestedExpandOnRight, nested);
}

bool KXReportCtrlLayout::GetScrollbarSizes(int& verticalWidth, int& horizontalHeight)
{
    verticalWidth = horizontalHeight = 0;
    return true;
}

bool KXReportCtrlLayout::LayoutReportControl(bool force)
{
    if (m_bInLayout)
        return true;

    if (force || m_bLayoutPending)
    {
        const CProbe probe(this);
        m_bInLayout = true;
        UpdateBeforeLayout();
        LayoutWithScrollbars();
        if (!probe.Survived())
            return true;
        UpdateAfterLayout();
        ++m_nReportLayoutCount;
        m_bChildControlsPending = false;
        m_bInLayout = false;
    }

    // With nothing pending this writes nothing, so items may ask for their rectangles from several threads.
    if (m_bChildControlsPending)
    {
        m_bChildControlsPending = false;
        LayoutFrame();
    }
    if (m_bScrollbarsPending)
    {
        m_bScrollbarsPending = false;
        UpdateScrollbars();
    }
    return true;
}

CLayoutHelper KXReportCtrlLayout::LayoutFrame()
{
    m_rcInsideBorder = m_bBorder ? m_rcClient.Deflated(1, 1) : m_rcClient;
    CLayoutHelper layout(m_rcInsideBorder);
    layout.Crop(m_rcMargins.left, m_rcMargins.top, m_rcMargins.right, m_rcMargins.bottom);
    LayoutChildControls(layout);
    return layout;
}

// Starts with both bars, and lays out again as long as one turns out not to be needed.
void KXReportCtrlLayout::LayoutWithScrollbars()
{
    const KXWnd* window = GetWnd();
    m_rcClient = window ? window->GetClientRect() : KXRect();
    int barWidth = 0;
    int barHeight = 0;
    GetScrollbarSizes(barWidth, barHeight);
    if (!GetAllowScrollX() || m_rcClient.Height() < kMinimumSizeForScrollbar)
        barHeight = 0;
    if (!GetAllowScrollY() || m_rcClient.Width() < kMinimumSizeForScrollbar)
        barWidth = 0;

    // Columns that size themselves to the frame read their cells by index.
    ResetAllItems();

    const CProbe probe(this);
    KXRect content;
    for (bool dropped = true; dropped;)
    {
        content = LayoutFrame().GetRemainingRect();
        LayoutReportControlInternal({content.left, content.top, std::max(content.right - barWidth, content.left),
                                     std::max(content.bottom - barHeight, content.top)});
        // The view keeps its scroll position, clamped to the new size: no item is held in place across a layout,
        // since nothing in the program asks for it.
        SetScroll(m_ptScrollDestination.x, m_ptScrollDestination.y, /*animate=*/true);
        if (!probe.Survived())
            return;
        UpdateScrollbars();

        dropped = barHeight > 0 && !GetScrollbarHorizontalRequired(m_rcItems);
        if (dropped)
        {
            m_rcItems.bottom += std::exchange(barHeight, 0);
            UpdateScrollbars();
        }
        if (barWidth > 0 && !GetScrollbarVerticalRequired(m_rcItems))
        {
            barWidth = 0;
            dropped = true;
        }
    }
    PositionScrollbars({m_rcItems.right, content.top, content.right, m_rcItems.bottom},
                       {content.left, m_rcItems.bottom, m_rcItems.right, content.bottom},
                       {m_rcItems.BottomRight(), content.BottomRight()});
}

void KXReportCtrlLayout::LayoutReportControlInternal(const KXRect& items)
{
    m_rcItems = items;
    m_nDataWidth = m_nDataHeight = -1;
    UpdateBeforeItemLayout();
    m_bLayoutPending = false;
    ResetAllItems();
    CPen pen;
    UpdateItemRectsRecursive(GetInternalRootItem(), 0, pen);
}

void KXReportCtrlLayout::ResetAllItems()
{
    int index = 0;
    for (KXReportCtrlItem* item = GetRootItem(); item; item = GetNextItem(item, /*includeCollapsed=*/true))
    {
        item->m_rcItem.SetEmpty();
        item->m_nRow = item->m_nColumn = -1;
        item->m_nDisplayIndex = item->GetFlag(ITEM_HEADER) ? -1 : index++;
    }
}

void KXReportCtrlLayout::UpdateItemRectsRecursive(KXReportCtrlItem* item, int x, CPen& pen)
{
    const bool isRoot = !item->GetParent();
    if (!isRoot && item->m_nColumn < 0)
        PlaceRow(item, x, pen);

    if (item->GetFlag(ITEM_EXPANDED) && !item->GetFlag(ITEM_HIDDEN))
    {
        const int childX = isRoot ? x : x + item->GetSpacingIndentChildItems(this);
        pen.y += item->GetSpacingBeforeChildItems();
        for (KXReportCtrlItem* child = item->GetChild(0); child; child = child->GetNextSibling())
            UpdateItemRectsRecursive(child, childX, pen);
        pen.y += item->GetSpacingAfterChildItems();
    }

    if (item->GetContainsChildItems())
        item->m_rcItem.bottom = pen.y;
    pen.y += item->GetSpacingBelowItem();
    m_nDataHeight = std::max(m_nDataHeight, pen.y);
}

void KXReportCtrlLayout::PlaceRow(KXReportCtrlItem* first, int x, CPen& pen)
{
    const bool shared = !first->GetFullRowStyle() && (m_nColumns != 1 || first->GetRowStyle());
    int count = 1;
    for (KXReportCtrlItem* next = first->GetNextSibling(); shared && next; next = next->GetNextSibling(), ++count)
    {
        if (next->GetFullRowStyle() || (!next->GetRowStyle() && count >= m_nColumns))
            break;
    }

    KXReportCtrlItem* item = first;
    for (int column = 0; column < count; ++column, item = item->GetNextSibling())
        UpdateItemRect(item, x, pen, column, shared ? std::max(m_nColumns, count) : 1);
    pen.y += first->m_rcItem.Height();
    ++pen.row;
}

void KXReportCtrlLayout::UpdateItemRect(KXReportCtrlItem* item, int x, const CPen& pen, int column, int count)
{
    const int spacing = count > 1 ? item->GetSpacingBetweenRowItems() : 0;
    const int share = (m_rcItems.Width() - x - spacing * (count - 1)) / count;
    const int left = x + (share + spacing) * column;
    const int fixedWidth = GetItemFixedWidth();

    KXSize size(column == count - 1 ? m_rcItems.Width() - left : share, item->GetItemHeight());
    size.cx = std::max({size.cx, fixedWidth, 0});
    if (m_bPagePerItem && !item->GetFlag(ITEM_HEADER | ITEM_HIDDEN))
        size = m_rcItems.Size();

    item->m_rcItem = {KXPoint(left, pen.y), size};
    item->m_nRow = pen.row;
    item->m_nColumn = column;
    const int extent = left + std::max(item->GetIdealWidth(/*exact=*/false, /*textOnly=*/false), 0);
    m_nDataWidth = std::max({m_nDataWidth, extent, fixedWidth});
}

KXRect KXReportCtrlLayout::GetControlClientRect()
{
    LayoutReportControl(/*force=*/false);
    return m_rcClient;
}

KXRect KXReportCtrlLayout::GetInsideBorderRect()
{
    LayoutReportControl(/*force=*/false);
    return m_rcInsideBorder;
}

KXRect KXReportCtrlLayout::GetItemsRect(bool update)
{
    if (update)
        LayoutReportControl(/*force=*/false);
    return m_rcItems;
}

KXPoint KXReportCtrlLayout::GetDataToClientOffset(bool scrolled, bool offset) const
{
    return (offset ? m_rcItems.TopLeft() : KXPoint()) - (scrolled ? GetScrollPosition() : KXPoint());
}

void KXReportCtrlLayout::AdjustItemRectToClientRect(KXRect& rect, bool scrolled, bool offset)
{
    LayoutReportControl(/*force=*/false);
    if (!rect.IsEmpty())
        rect.Offset(GetDataToClientOffset(scrolled, offset));
}

void KXReportCtrlLayout::AdjustClientRectToItemRect(KXRect& rect, bool scrolled, bool offset)
{
    LayoutReportControl(/*force=*/false);
    if (rect != KXRect())
        rect.Offset(-GetDataToClientOffset(scrolled, offset));
}

KXRect KXReportCtrlLayout::GetItemRect(KXReportCtrlItem* item, bool scrolled, bool offset, bool extendToNext)
{
    LayoutReportControl(/*force=*/false);
    if (!item || item->GetRect().IsEmpty())
        return {};

    KXRect rect = item->GetRect();
    if (extendToNext)
    {
        const KXReportCtrlItem* next = GetNextVisibleItem(item);
        rect.bottom = std::max(rect.bottom, next ? next->GetRect().top : GetScrollY() + m_rcItems.Height());
    }
    if (m_bFullWidthRows)
        rect.right = std::max(rect.right, rect.left + m_nDataWidth);
    return rect.Moved(GetDataToClientOffset(scrolled, offset));
}

KXRect KXReportCtrlLayout::GetScreenRectFromItemRect(KXRect rect, bool scrolled)
{
    const KXWnd* window = GetWnd();
    if (!window)
        return {};
    AdjustItemRectToClientRect(rect, scrolled);
    window->ClientToScreen(&rect);
    return rect;
}

KXSize KXReportCtrlLayout::GetIdealDataSize(bool withFrame)
{
    LayoutReportControl(/*force=*/false);
    KXReportCtrlItem* last = GetLastItem(/*includeCollapsed=*/false);
    // The children of a hidden item have no place.
    while (last && last->GetRow() < 0)
        last = last->GetParent();
    const int frame = withFrame ? m_rcItems.top + m_rcClient.bottom - m_rcItems.bottom : 0;
    return {m_nDataWidth, (last ? last->GetRect().bottom : 0) + frame};
}

int KXReportCtrlLayout::GetIdealDataWidthHandlingOutliers(int samples, double percentile)
{
    LayoutReportControl(/*force=*/false);
    const int step = GetItemCount() / std::max(samples, 1) + 1;
    KXNumberArray<int> widths;
    int position = 0;
    for (KXReportCtrlItem* item = GetRootItem(); item; item = GetNextItem(item, /*includeCollapsed=*/true))
    {
        if (position++ % step == 0)
            widths.Add(item->GetRect().left + item->GetIdealWidth(/*exact=*/true, /*textOnly=*/false));
    }
    return widths.GetPercentage(percentile, /*sort=*/true, /*threshold=*/0, /*emptyValue=*/0);
}
