/*
 * Keeps the set of selected items, the anchor, the caret and the drop highlight, and answers
 * questions about them. Changes to the selection pass through the list form of Select, which first
 * deselects what is not to stay and then takes the listed items one by one through
 * SelectItemInternal. The item at work is held in m_pCurrentItem, and m_bInSelect turns away
 * nested calls until the batch is done. Each selected item may also open its branch, and branches
 * opened that way are remembered by path, so that a later selection elsewhere can close them.
 */
#include "ui/report/KXReportCtrlData.h"

#include <algorithm>

namespace
{

// Takes an item that is not null and ignores its own flag. The climb runs past the internal root,
// so that one has to be flagged as expanded too for the answer to be true.
bool GetAncestorsExpanded(const KXReportCtrlItem* item)
{
    do
        item = item->GetParent();
    while (item && item->GetFlag(ITEM_EXPANDED));
    return item == nullptr;
}

// In display order. It takes as many steps as the two branches are apart, however many siblings they have.
bool GetComesBefore(const KXReportCtrlItem* first, const KXReportCtrlItem* second)
{
    if (first == second || first->GetIsBelow(second))
        return false;
    if (second->GetIsBelow(first))
        return true;
    // Lifts `first` until its parent is also above `second`, then lifts `second` to the same
    // level. The two are then siblings, and their order decides.
    while (!second->GetIsBelow(first->GetParent()))
        first = first->GetParent();
    while (second->GetParent() != first->GetParent())
        second = second->GetParent();

    // Searches in both directions at once, so the cost follows the distance between the two. If
    // the siblings before `first` run out, `second` can only come after it; if those after it run
    // out, it comes before.
    const KXReportCtrlItem* after = first;
    for (const KXReportCtrlItem* before = first; before && after; after = after->GetNextSibling())
    {
        if (after == second || before == second)
            return after == second;
        before = before->GetPreviousSibling();
    }
    return after != nullptr;
}

} // namespace

bool KXReportCtrlData::Select(KXReportCtrlItem* item, bool add, int mode, bool ensureVisible, int notify)
{
    // A null item becomes an empty list, so without `add` it clears the selection.
    return Select(item ? KXReportCtrlItemArray{item} : KXReportCtrlItemArray(), add, mode, ensureVisible, notify);
}

bool KXReportCtrlData::Select(const KXReportCtrlItemArray& items, bool add, int mode, bool ensureVisible, int notify)
{
    if (m_bInSelect)
        return false;
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    const bool keepOthers = add || mode == SWITCH_TOGGLE;
    if (mode != SWITCH_OFF && !GetAllowSelectItems(items, keepOthers))
        return false;

    const CProbe probe(this);
    m_bInSelect = true;
    bool changed = !keepOthers && DeselectAllBut(items, ensureVisible);
    const int count = keepOthers || mode != SWITCH_OFF ? items.GetCount() : 0;
    for (int index = 0; probe.Survived() && index < count; ++index)
    {
        // A hook called for an earlier item may have deleted this one.
        if (!GetContainsItem(items[index]))
            continue;
        m_pCurrentItem = items[index];
        const bool select = !m_pCurrentItem->GetFlag(ITEM_HEADER) &&
                            (mode == SWITCH_TOGGLE ? !m_pCurrentItem->GetFlag(ITEM_SELECTED) : mode != SWITCH_OFF);
        // The anchor and caret move only when a single item is listed; a longer list, such as a
        // range, leaves them alone.
        changed |= SelectItemInternal(select, /*setAnchor=*/count == 1, ensureVisible, notify);
        // A null m_pCurrentItem here means that the item went away during its own hooks, and the
        // rest of the list is dropped.
        if (probe.Survived() && !m_pCurrentItem)
            break;
    }
    if (!probe.Survived())
        return true;

    // Both are reset before the hook runs, so that it may call Select itself.
    m_pCurrentItem = nullptr;
    m_bInSelect = false;
    if (changed)
        UpdateAfterSelectionChanged();
    return changed;
}

bool KXReportCtrlData::DeselectAllBut(const KXReportCtrlItemArray& items, bool ensureVisible)
{
    if (m_setSelected.empty())
        return false;
    const std::unordered_set<KXReportCtrlItem*> kept(items.begin(), items.end());
    const auto isKept = [&](KXReportCtrlItem* item) { return kept.contains(item); };

    // A copy, because m_setSelected changes while the items are deselected. One item needs no
    // ordering, which spares the walk through the tree.
    KXReportCtrlItemArray others;
    for (KXReportCtrlItem* item : m_setSelected)
    {
        if (!isKept(item))
            others.Add(item);
    }
    // The hooks hear of them in display order.
    if (others.GetCount() > 1)
    {
        GetSelectedItems(others);
        // GetSelectedItems has refilled the list with the whole selection, so the items to keep
        // have to come out again.
        others.RemoveIf(isKept);
    }

    const CProbe probe(this);
    bool changed = false;
    for (KXReportCtrlItem* item : others)
    {
        if (!probe.Survived(item))
            continue;
        m_pCurrentItem = item;
        changed |= SelectItemInternal(/*select=*/false, /*setAnchor=*/false, ensureVisible, SELECT_NOTIFY_NONE);
    }
    return changed;
}

// Works on m_pCurrentItem and answers whether the selection changed. A refusal by the hook, or the
// loss of the item during it, counts as no change.
bool KXReportCtrlData::SelectItemInternal(bool select, bool setAnchor, bool ensureVisible, int notify)
{
    const bool moveAnchor = select && setAnchor;
    if (m_pCurrentItem->GetFlag(ITEM_SELECTED) == select)
    {
        // An item already in the wanted state is left alone, apart from the anchor. One flagged
        // ITEM_NOTIFY_RESELECT goes through all the steps again, and SELECT_NOTIFY_AGAIN tells the
        // hook so.
        if (!select || !m_pCurrentItem->GetFlag(ITEM_NOTIFY_RESELECT))
        {
            if (moveAnchor)
                SetAnchorAndCaret(m_pCurrentItem);
            return false;
        }
        notify |= SELECT_NOTIFY_AGAIN;
    }

    const CProbe probe(this);
    const auto stillThere = [&] { return probe.Survived() && m_pCurrentItem; };
    if (!ItemSelected(m_pCurrentItem, select, notify) || !stillThere())
        return false;
    m_pCurrentItem->SetFlag(ITEM_SELECTED, select);
    AppendDataChangeFlag(REPORT_CHANGE_SELECTION);

    // Closes the branches opened for earlier selections before opening the one for this item. Each
    // step can run hooks, hence the check before the next.
    AutoCollapse();
    if (stillThere() && select && GetAutoExpandEnabled())
        AutoExpand();
    if (stillThere() && m_pCurrentItem->GetRowStyle())
        CollapseRowStyleSiblings(m_pCurrentItem, nullptr);
    if (stillThere() && moveAnchor && ensureVisible)
        EnsureVisible(m_pCurrentItem, /*includeNext=*/true, ENSURE_MINIMAL, /*animate=*/true);
    if (stillThere() && moveAnchor)
        SetAnchorAndCaret(m_pCurrentItem);
    return true;
}

void KXReportCtrlData::AutoCollapse()
{
    const CProbe probe(this);
    // A collapse takes its own entry out, and a hook may take out more.
    for (int index = m_aryAutoExpandedPaths.GetCount() - 1; index >= 0 && probe.Survived() && m_pCurrentItem;
         index = std::min(index - 1, m_aryAutoExpandedPaths.GetCount() - 1))
    {
        // The lookup goes by names and may find nothing, as after a rename. The entry is then
        // dropped, and Collapse does nothing with the null.
        KXReportCtrlItem* item =
            FindItemPath(*m_aryAutoExpandedPaths[index], /*populate=*/false, /*caseSensitive=*/true);
        if (item && (item == m_pCurrentItem || m_pCurrentItem->GetIsBelow(item)))
            continue;
        // Leaves the list before the collapse, and also when collapsing is disabled, in which case
        // the branch simply stays open. If five entries shrink to two while index 3 is handled,
        // the loop goes on at 1, not at 2.
        m_aryAutoExpandedPaths.RemoveAt(index);
        if (GetAutoCollapseEnabled())
            Collapse(item);
    }
}

void KXReportCtrlData::ForgetAutoExpanded(const KXReportCtrlItem* item)
{
    for (int index = m_aryAutoExpandedPaths.GetCount() - 1; index >= 0; --index)
    {
        if (FindItemPath(*m_aryAutoExpandedPaths[index], /*populate=*/false, /*caseSensitive=*/true) == item)
            m_aryAutoExpandedPaths.RemoveAt(index);
    }
}

void KXReportCtrlData::AutoExpand()
{
    const CProbe probe(this);
    for (KXReportCtrlItem* item = m_pCurrentItem; item != m_pRoot.get(); item = item->GetParent())
    {
        // Expand answers false for an item that is already open, so what the user opened is not
        // recorded and AutoCollapse leaves it alone.
        const bool expanded = GetAllowAutoExpand(item) && Expand(item);
        if (!probe.Survived(item))
            return;
        // Stored as a path, not a pointer, so an entry cannot dangle when its item is deleted.
        if (expanded)
            GetItemPathArray(item, *m_aryAutoExpandedPaths.Add(std::make_unique<KXStringArray>()), /*leafFirst=*/false);
    }
}

bool KXReportCtrlData::SelectAll(int mode)
{
    if (mode == SWITCH_OFF)
        return SelectNone();
    KXReportCtrlItemArray items;
    // Headers are gathered too; Select never turns them on. In single selection a list of several
    // items is refused as a whole.
    for (KXReportCtrlItem* item = GetRootItem(); item; item = GetNextItem(item, /*includeCollapsed=*/true))
        items.Add(item);
    return Select(items, /*add=*/true, mode);
}

bool KXReportCtrlData::SelectFirstItem(bool select)
{
    KXReportCtrlItem* item = GetNextSelectableItem(nullptr, /*includeItself=*/true);
    // Falls back to the first item of the tree if none may be selected. With `select` false, that
    // item keeps its state and the others are deselected.
    return Select(item ? item : GetRootItem(), /*add=*/false, select ? SWITCH_ON : SWITCH_OFF);
}

bool KXReportCtrlData::SelectRange(KXReportCtrlItem* item, bool add)
{
    // Without a valid anchor there is no range; selecting the item alone makes it the new anchor.
    if (!ValidateItem(m_pAnchorItem))
        return Select(item);
    if (!ValidateItem(item))
        return false;

    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    m_pCaretItem = item;
    // The walk only goes forward, so it starts at whichever end comes first: from anchor 4 to item
    // 2 it collects 2, 3, 4.
    const bool upwards = GetComesBefore(item, m_pAnchorItem);
    const KXReportCtrlItem* last = upwards ? m_pAnchorItem : item;
    KXReportCtrlItemArray range;
    for (item = upwards ? item : m_pAnchorItem; item; item = GetNextItem(item, /*includeCollapsed=*/false))
    {
        range.Add(item);
        // An end hidden in a collapsed item would never be reached, so the range stops at the item
        // that hides it.
        if (item == last || (!item->GetFlag(ITEM_EXPANDED) && last->GetIsBelow(item)))
            break;
    }

    const CProbe probe(this);
    Select(range, add);
    // `item` served as the cursor of the walk, so the target is taken from m_pCaretItem.
    if (probe.Survived())
        EnsureVisible(m_pCaretItem, /*includeNext=*/true, ENSURE_MINIMAL, /*animate=*/true);
    return true;
}

bool KXReportCtrlData::DropSelect(KXReportCtrlItem* item, bool add, bool ensureVisible)
{
    if (!GetSupportDropSelect())
    {
        m_pDropSelectItem = nullptr;
        // An item that is already selected is left alone, so pressing on one of several selected
        // items keeps them all.
        if (item && !item->GetFlag(ITEM_SELECTED))
            Select(item, add);
    }
    else if (item != m_pDropSelectItem)
    {
        // Only the highlight moves: the selection stays as it is and no selection hook is asked.
        // Null removes the highlight.
        m_pDropSelectItem = item;
        AppendDataChangeFlag(REPORT_CHANGE_DATA | REPORT_CHANGE_SELECTION);
        if (item && ensureVisible)
            EnsureVisible(item, /*includeNext=*/false, ENSURE_MINIMAL, /*animate=*/true);
    }
    return true;
}

bool KXReportCtrlData::GetAllowSelectItem(KXReportCtrlItem* item, ESelectModes)
{
    return GetItemClickable(item);
}

bool KXReportCtrlData::GetAllowSelectItems(const KXReportCtrlItemArray& items, bool add)
{
    if (!GetSingleSelection())
        return true;
    if (add && m_setSelected.size() > 1)
        return false;

    // All listed items must be this one, with nulls skipped and repeats accepted. While A is
    // selected, adding A is allowed and adding B is refused; without `add`, B alone is fine but A
    // with B is not.
    const KXReportCtrlItem* only = add && !m_setSelected.empty() ? *m_setSelected.begin() : nullptr;
    for (const KXReportCtrlItem* item : items)
    {
        if (!only)
            only = item;
        else if (item && item != only)
            return false;
    }
    return true;
}

bool KXReportCtrlData::GetItemSelected(const KXReportCtrlItem* item, bool includeDescendants) const
{
    const auto isBelow = [item](const KXReportCtrlItem* selected) { return selected->GetIsBelow(item); };
    // Looks upwards from each selected item, so the cost depends on the size of the selection and
    // not on that of the branch.
    return item && (item->GetFlag(ITEM_SELECTED) ||
                    (includeDescendants && std::any_of(m_setSelected.begin(), m_setSelected.end(), isBelow)));
}

bool KXReportCtrlData::GetItemIsOnlySelection(const KXReportCtrlItem* item) const
{
    return item && item->GetFlag(ITEM_SELECTED) && GetSelectionCount() == 1;
}

int KXReportCtrlData::GetSelectionCount(bool allWhenNone) const
{
    // With five rows, two headers and nothing selected, `allWhenNone` gives 5.
    return m_setSelected.empty() && allWhenNone ? GetRowCount() : static_cast<int>(m_setSelected.size());
}

KXReportCtrlItem* KXReportCtrlData::GetNextSelectedItem(KXReportCtrlItem* item, bool includeCollapsed)
{
    if (m_setSelected.empty() || GetItemIsOnlySelection(item))
        return nullptr;
    // A single selected item is taken straight from the set. It still has to be visible when
    // collapsed items are excluded, just as in the walk below.
    if (!item && m_setSelected.size() == 1)
    {
        item = *m_setSelected.begin();
        return includeCollapsed || GetAncestorsExpanded(item) ? item : nullptr;
    }
    do
        item = GetNextItem(item, includeCollapsed);
    while (item && !item->GetFlag(ITEM_SELECTED));
    return item;
}

bool KXReportCtrlData::GetSelectedItems(KXReportCtrlItemArray& items)
{
    items.RemoveAll();
    KXReportCtrlItem* item = nullptr;
    // Stops once the count is reached, so the tree behind the last selected item is not walked.
    while (items.GetCount() < GetSelectionCount() && (item = GetNextSelectedItem(item, /*includeCollapsed=*/true)))
        items.Add(item);
    return true;
}

KXReportCtrlItem* KXReportCtrlData::GetFirstSelectedItem(bool onlyIfSingle)
{
    KXReportCtrlItem* item = GetNextSelectedItem(nullptr, /*includeCollapsed=*/false);
    // Selected items inside collapsed ones are not counted, so one visible item passes as single
    // even if others are hidden.
    return item && onlyIfSingle && GetNextSelectedItem(item, /*includeCollapsed=*/false) ? nullptr : item;
}

int KXReportCtrlData::GetFirstSelectedItemIndex(bool onlyIfSingle)
{
    return GetItemIndex(GetFirstSelectedItem(onlyIfSingle));
}
