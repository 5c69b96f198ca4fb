/*
 * Opens and collapses items and carries check states through the tree. Collapse, ExpandAll and
 * ExpandPaths come down to Expand, which asks the hooks, closes siblings in the same row, sets the
 * flag and reports the result. Check hands a state to ItemChecked, which passes it down through
 * groups that inherit, and UpdateChecks later derives the state of such a group from its children.
 * Hooks may delete items or the whole store, so Expand and Check ask a CProbe after them before
 * going on.
 */
#include "ui/report/KXReportCtrlData.h"

#include <optional>

bool KXReportCtrlData::Expand(KXReportCtrlItem* item, int mode, bool ensureVisible)
{
    if (!GetContainsItem(item) || !item->GetExpandable())
        return false;
    const bool expand = mode == SWITCH_TOGGLE ? !item->GetFlag(ITEM_EXPANDED) : mode != SWITCH_OFF;
    // AutoExpand relies on this false to tell the items it opened from those that were open
    // already.
    if (expand == item->GetFlag(ITEM_EXPANDED))
        return false;

    // Measuring takes a layout, which a batch of changes should not pay for at every step.
    std::optional<KXSize> sizeBefore;
    if (!(m_nDataChangeFlags & REPORT_CHANGE_DATA))
        sizeBefore = GetIdealDataSize(/*withFrame=*/true);

    const CProbe probe(this);
    AppendDataChangeFlag(m_nDataChangeFlags);
    if (probe.Survived(item))
        ItemPopulateDynamic(item, expand);
    if (!probe.Survived(item) || !ItemExpanding(item, expand) || !probe.Survived(item))
        return false;

    bool collapsedSelected = false;
    if (expand)
        CollapseRowStyleSiblings(item, &collapsedSelected);
    // A sibling in the row held the selection, so it moves to the item being opened. During a
    // running selection Select refuses this, because m_bInSelect is set.
    if (probe.Survived(item) && collapsedSelected && !item->GetFlag(ITEM_SELECTED))
        Select(item);
    if (!probe.Survived(item))
        return false;

    // Populating may have left nothing to show. Both flags are cleared then, so that no item stays
    // open without children, yet ItemExpanded is still called and the answer is still true.
    if (expand && item->GetNumberChildren() == 0)
        item->SetFlag(ITEM_EXPANDED | ITEM_MAY_HAVE_CHILDREN, false);
    else
        item->SetFlag(ITEM_EXPANDED, expand);
    if (!expand)
        ForgetAutoExpanded(item);
    AppendDataChangeFlag(REPORT_CHANGE_EXPANSION);
    ItemExpanded(item, expand);

    if (probe.Survived(item) && expand && ensureVisible)
        EnsureVisible(item, /*includeNext=*/true, ENSURE_MINIMAL, /*animate=*/true);
    if (probe.Survived() && sizeBefore && *sizeBefore != GetIdealDataSize(/*withFrame=*/true))
        IdealSizeChanged();
    return true;
}

void KXReportCtrlData::CollapseRowStyleSiblings(KXReportCtrlItem* item, bool* collapsedSelected)
{
    if (!item || item->GetRow() < 0)
        return;

    KXReportCtrlItemArray siblings;
    for (const auto step : {GetPreviousSiblingItem, GetNextSiblingItem})
    {
        // Takes only the unbroken run of siblings around the item that share its row: with rows 1,
        // 2, 2, 3 the second item yields just the third.
        for (KXReportCtrlItem* other = step(item); other && other->GetRow() == item->GetRow(); other = step(other))
            siblings.Add(other);
    }

    const CProbe probe(this);
    for (KXReportCtrlItem* sibling : siblings)
    {
        if (!probe.Survived(sibling))
            continue;
        if (collapsedSelected && GetItemSelected(sibling, /*includeDescendants=*/true))
            *collapsedSelected = true;
        Collapse(sibling);
    }
}

bool KXReportCtrlData::ExpandAll(bool expand)
{
    // While this flag is pending, Expand skips its own measuring, and the size is compared once
    // for the whole walk.
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    const CProbe probe(this);
    std::optional<KXSize> sizeBefore;
    for (KXReportCtrlItem* item = GetRootItem(); item; item = GetNextItem(item, /*includeCollapsed=*/true))
    {
        if (item->GetFlag(ITEM_EXPANDED) == expand)
            continue;
        if (!sizeBefore)
            sizeBefore = GetIdealDataSize(/*withFrame=*/true);
        Expand(item, expand ? SWITCH_ON : SWITCH_OFF);
        if (!probe.Survived(item))
            break;
    }
    if (probe.Survived() && sizeBefore && *sizeBefore != GetIdealDataSize(/*withFrame=*/true))
        IdealSizeChanged();
    return sizeBefore.has_value();
}

bool KXReportCtrlData::ExpandPaths(const KXStringArray& paths, bool expand, int firstIndex)
{
    const CProbe probe(this);
    ExpandAll(!expand);
    for (int index = firstIndex; probe.Survived() && paths.GetIsValidIndex(index); ++index)
    {
        // With `populate`, a path can reach into items whose children are not filled in yet. A
        // path that leads nowhere is passed over.
        if (KXReportCtrlItem* item =
                FindItemPath(paths[index], kPathSeparator, /*populate=*/true, /*caseSensitive=*/true))
            Expand(item, expand ? SWITCH_ON : SWITCH_OFF);
    }
    return true;
}

bool KXReportCtrlData::GetExpandedPaths(KXStringArray& paths, bool expanded, bool clear, bool sameStateAncestors)
{
    // Climbs as long as the parent has the wanted state, and agrees if that leads to the top
    // level. With A open, B in it collapsed and C in B open, asking for expanded items gives A
    // alone; without `sameStateAncestors` it gives A and A\B\C.
    const auto ancestorsAgree = [&](const KXReportCtrlItem* item) {
        while (!GetItemIsAtRoot(item) && item->GetParent()->GetFlag(ITEM_EXPANDED) == expanded)
            item = item->GetParent();
        return GetItemIsAtRoot(item);
    };

    if (clear)
        paths.RemoveAll();
    for (KXReportCtrlItem* item = GetRootItem(); item; item = GetNextItem(item, /*includeCollapsed=*/true))
    {
        if (item->GetExpandable() && item->GetFlag(ITEM_EXPANDED) == expanded &&
            (!sameStateAncestors || ancestorsAgree(item)))
            paths.Add(GetItemPath(item));
    }
    return true;
}

bool KXReportCtrlData::Check(KXReportCtrlItem* item, int state)
{
    const CProbe probe(this);
    if (!item || !ItemChecked(item, state))
        return false;
    // The hook accepted the change, so the answer is true, but no member may be touched any more.
    if (!probe.Survived())
        return true;

    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    if (GetContainsItem(item) && GetSelectOnCheck())
        Select(item);
    if (probe.Survived())
    {
        AppendDataChangeFlag(REPORT_CHANGE_CHECK);
        NotifyCheckChanged();
    }
    return true;
}

bool KXReportCtrlData::CheckToggle(KXReportCtrlItem* item)
{
    // Only a checked item becomes unchecked; a grayed one becomes checked.
    return item && item->GetCheckState() != ITEM_CHECK_FIXED &&
           Check(item, item->GetCheckState() == ITEM_CHECKED ? ITEM_UNCHECKED : ITEM_CHECKED);
}

bool KXReportCtrlData::ItemChecked(KXReportCtrlItem* item, int state)
{
    bool inherit = false;
    GetItemCheckState(item, inherit);
    // A group that inherits is not given the state itself. Its children are, level by level, and
    // UpdateChecks works out the group from them.
    if (!inherit || item->GetNumberChildren() == 0)
    {
        item->SetCheckState(state);
        return true;
    }
    // An override may delete any of them, the group itself included.
    KXReportCtrlItemArray children;
    for (KXReportCtrlItem* child = item->GetChild(0); child; child = child->GetNextSibling())
        children.Add(child);
    const CProbe probe(this);
    for (KXReportCtrlItem* child : children)
    {
        if (probe.Survived(child))
            ItemChecked(child, state);
    }
    return true;
}

int KXReportCtrlData::GetItemCheckState(KXReportCtrlItem* item, bool& inherit)
{
    inherit = GetInheritCheckboxes();
    return item->GetCheckState();
}

void KXReportCtrlData::UpdateChecks()
{
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    UpdateChecksRecursive(m_pRoot.get());
}

int KXReportCtrlData::UpdateChecksRecursive(KXReportCtrlItem* item)
{
    bool inherit = false;
    const int own = GetItemCheckState(item, inherit);
    std::optional<int> combined;
    for (KXReportCtrlItem* child = item->GetChild(0); child; child = child->GetNextSibling())
    {
        const int state = UpdateChecksRecursive(child);
        // Once the children differ, the result stays grayed: checked, checked gives checked, and a
        // following unchecked gives grayed, which no later checked or unchecked child can undo.
        combined = combined.value_or(state) == state ? state : ITEM_GRAYED;
    }
    item->SetCheckState(inherit ? combined.value_or(own) : own);
    return item->GetCheckState();
}
