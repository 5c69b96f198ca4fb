/*
 * Answers which items are in view, which one lies under a point or at a display index, and which
 * ones a rectangle touches. Walks start at the top row, found by binary search in
 * SearchChildItems, and GetNextVisibleItem then hops from one item in view to the next; the
 * viewport counts and HitTest build on it. Rectangles are compared with the scroll position in
 * data coordinates, so the layout has to be current before an item's place is read.
 */
#include "ui/report/KXReportCtrlLayout.h"

#include <algorithm>
#include <climits>

namespace
{

// The smallest and the largest of the values seen.
struct Span
{
    void Add(int value)
    {
        least = std::min(least, value);
        most = std::max(most, value);
    }

    // Until a value is added, least exceeds most, so the difference is negative and callers that
    // ask for at least 1 get 1.
    int least = INT_MAX;
    int most = 0;
};

} // namespace

KXReportCtrlLayout::EVisibleStates KXReportCtrlLayout::GetItemRectVisibleState(const KXRect& dataRect)
{
    if (dataRect.IsEmpty())
        return VISIBLE_STATE_EMPTY;
    const int height = GetItemsRect().Height();
    const int top = GetScrollY();
    // Edges that merely touch are out of view: with the view at 100 and 50 high, a rectangle
    // ending at 100 is above and one starting at 150 is below.
    if (dataRect.bottom <= top)
        return VISIBLE_STATE_ABOVE;
    return dataRect.top >= top + height ? VISIBLE_STATE_BELOW : VISIBLE_STATE_IN_VIEW;
}

KXReportCtrlLayout::EVisibleStates KXReportCtrlLayout::GetItemVisibleState(KXReportCtrlItem* item)
{
    LayoutReportControl(/*force=*/false);
    return item ? GetItemRectVisibleState(item->GetRect()) : VISIBLE_STATE_EMPTY;
}

bool KXReportCtrlLayout::GetItemVisible(KXReportCtrlItem* item, bool excludeAbove, bool excludeBelow)
{
    const EVisibleStates state = GetItemVisibleState(item);
    return state == VISIBLE_STATE_IN_VIEW || (state == VISIBLE_STATE_ABOVE && !excludeAbove) ||
           (state == VISIBLE_STATE_BELOW && !excludeBelow);
}

KXReportCtrlItem* KXReportCtrlLayout::SearchChildItems(KXReportCtrlItem* parent, KXReportCtrlItem* defaultItem,
                                                       bool recurse, EKXReportCtrlLayoutSearchChildItemsTypes type,
                                                       int index)
{
    LayoutReportControl(/*force=*/false);
    const int top = GetScrollY();
    const auto startsInTime = [&](KXReportCtrlItem* item) {
        if (type == SEARCH_BY_POSITION)
            return item->GetRow() >= 0 && item->GetRect().top <= top;
        // Headers have no display index, so the next item that is not a header stands in; if there
        // is none, the header counts as past the index.
        while (item && item->GetFlag(ITEM_HEADER))
            item = GetNextItem(item, /*includeCollapsed=*/true);
        return item && item->GetDisplayIndex() <= index;
    };

    KXReportCtrlItem* best = defaultItem;
    while (const KXReportCtrlItemArray* children = parent ? parent->GetChildren(/*create=*/false) : nullptr)
    {
        // The binary search needs the children that start in time to come before the others. For
        // index 5 and children at 0, 4 and 9 it picks the one at 4, and with recurse goes on among
        // that one's children. If none starts in time, the item found so far stands.
        const auto end = std::partition_point(children->begin(), children->end(), startsInTime);
        if (end == children->begin())
            break;
        best = end[-1];
        parent = recurse ? best : nullptr;
    }
    return best;
}

KXReportCtrlItem* KXReportCtrlLayout::GetItemByIndex(int index)
{
    if (index < 0 || index >= GetRowCount())
        return nullptr;

    // In a flat list the index is the place among the root's children.
    KXReportCtrlItem* item = GetInternalRootItem()->GetChild(index);
    // A null item has index -1, which cannot equal the index asked for, so a failed lookup goes on
    // to the search and a failed search ends in null.
    if (GetItemIndex(item) != index)
        item = SearchChildItems(GetInternalRootItem(), nullptr, /*recurse=*/true, SEARCH_BY_INDEX, index);
    return GetItemIndex(item) == index ? item : nullptr;
}

int KXReportCtrlLayout::GetItemIndex(KXReportCtrlItem* item)
{
    if (!item)
        return -1;
    LayoutReportControl(/*force=*/false);
    return item->GetDisplayIndex();
}

KXReportCtrlItem* KXReportCtrlLayout::GetFirstChildInTopRow(KXReportCtrlItem* parent)
{
    // With several columns the search may end on a later item of the row, so the loop walks back
    // to column 0. The first child is the fallback when none starts at or before the top.
    KXReportCtrlItem* item = SearchChildItems(parent, parent->GetChild(0), /*recurse=*/false, SEARCH_BY_POSITION, 0);
    while (item && item->GetColumn() > 0)
        item = item->GetPreviousSibling();
    return item;
}

KXReportCtrlItem* KXReportCtrlLayout::GetFirstRootWithVisibleItems()
{
    return GetFirstChildInTopRow(GetInternalRootItem());
}

// The items of a row come, in display order, after the children of those to their left, which may be far below.
KXReportCtrlItem* KXReportCtrlLayout::GetRowNeighborOfAncestor(KXReportCtrlItem* item)
{
    for (item = item->GetParent(); item; item = item->GetParent())
    {
        // A neighbor above the view is accepted too, because its children may reach into view; for
        // one below it, the climb goes on.
        KXReportCtrlItem* neighbor = GetNextSiblingRowStyleItem(item);
        if (GetItemVisible(neighbor, /*excludeAbove=*/false, /*excludeBelow=*/true))
            return neighbor;
    }
    return nullptr;
}

KXReportCtrlItem* KXReportCtrlLayout::GetNextVisibleItem(KXReportCtrlItem* item)
{
    item = item ? GetNextItem(item, /*includeCollapsed=*/false) : GetFirstRootWithVisibleItems();
    while (item)
    {
        const EVisibleStates state = GetItemVisibleState(item);
        if (state == VISIBLE_STATE_IN_VIEW)
            break;
        if (state == VISIBLE_STATE_BELOW)
        {
            // The siblings that follow start no higher, so the next candidate is an item beside an
            // ancestor.
            item = GetRowNeighborOfAncestor(item);
            continue;
        }
        KXReportCtrlItem* nearer = state == VISIBLE_STATE_ABOVE ? GetFirstChildInTopRow(item->GetParent()) : item;
        // A jump needs a strictly later row, so the walk moves forward and cannot loop. From row
        // 3, with the view starting at row 500, it skips the siblings between; an item already in
        // the top row is left by a single step, which can lead into its children.
        item = nearer->GetRow() > item->GetRow() ? nearer : GetNextItem(item, /*includeCollapsed=*/false);
    }
    return item;
}

int KXReportCtrlLayout::GetVisibleRows()
{
    int count = 0;
    int firstRow = 0;
    int lastRow = 0;
    GetViewportInformation(count, firstRow, lastRow);
    return std::max(lastRow - firstRow, 1);
}

bool KXReportCtrlLayout::GetViewportInformation(int& count, int& firstRow, int& lastRow)
{
    count = 0;
    Span rows;
    for (KXReportCtrlItem* item = GetNextVisibleItem(nullptr); item; item = GetNextVisibleItem(item))
    {
        ++count;
        if (item->GetNumberChildren() == 0 || !item->GetContainsChildItems())
            rows.Add(item->GetRow());
    }
    firstRow = rows.least;
    lastRow = rows.most;
    return true;
}

bool KXReportCtrlLayout::GetViewportInformation(int& columns, int& rows, int& firstIndex, int& lastIndex)
{
    columns = rows = firstIndex = lastIndex = 0;
    if (GetRowCount() < 1)
        return false;

    firstIndex = lastIndex = -1;
    Span rowSpan;
    Span columnSpan;
    for (KXReportCtrlItem* item = GetNextVisibleItem(nullptr); item; item = GetNextVisibleItem(item))
    {
        rowSpan.Add(item->GetRow());
        columnSpan.Add(item->GetColumn());
        if (item->GetFlag(ITEM_HEADER))
            continue;
        lastIndex = item->GetDisplayIndex();
        if (firstIndex < 0)
            firstIndex = lastIndex;
    }
    columns = std::max(columnSpan.most - columnSpan.least, 1);
    rows = std::max(rowSpan.most - rowSpan.least, 1);
    return true;
}

KXReportCtrlItem* KXReportCtrlLayout::HitTest(KXPoint point, int* column, bool anywhere)
{
    if (column)
        *column = 0;
    const bool inView = GetItemsRect().Contains(point);
    if (!inView && !anywhere)
        return nullptr;

    const auto next = [&](KXReportCtrlItem* item) {
        return inView ? GetNextVisibleItem(item) : GetNextItem(item, /*includeCollapsed=*/true);
    };
    KXReportCtrlItem* best = nullptr;
    for (KXReportCtrlItem* item = next(nullptr); item; item = next(item))
    {
        // Children come after the parent that encloses them, so a later hit replaces the best one
        // if it is nested deeper. An item that does not enclose its children ends the search at
        // once.
        if (!item->HitTest(point) || (best && GetItemNumberParents(item) <= GetItemNumberParents(best)))
            continue;
        best = item;
        if (!item->GetContainsChildItems())
            break;
    }
    return best;
}

bool KXReportCtrlLayout::SelectRect(KXRect dataRect, bool add, bool select)
{
    LayoutReportControl(/*force=*/false);
    dataRect.Normalize();
    KXReportCtrlItemArray items;
    for (KXReportCtrlItem* item = GetRootItem(); item; item = GetNextItem(item, /*includeCollapsed=*/false))
    {
        if (item->GetRect().Intersects(dataRect))
            items.Add(item);
    }
    Select(items, add, select ? SWITCH_ON : SWITCH_OFF);
    return true;
}
