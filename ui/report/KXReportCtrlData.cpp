/*
 * Keeps the items of a report as a tree under one internal root, and answers questions about their
 * order, place and validity. Beside the tree it holds a set of known items, a set of selected ones
 * and counts of headers and additional images; AddItem enters an item in them and ItemDeleting
 * takes it out. Changes to the tree only raise data change flags, while walks that filter items
 * ask for an up-to-date layout first. Deleting may run outside code, so CProbe checks what is left
 * before the work goes on.
 */
#include "ui/report/KXReportCtrlData.h"

#include "core/services/IStringHelper.h"
#include "core/services/Services.h"

#include <cstdlib>

namespace
{

// An item without children is never open, even when collapsed items are included, so callers may
// ask for a child without a further test.
bool GetIsOpen(const KXReportCtrlItem* item, bool includeCollapsed)
{
    return item->GetNumberChildren() > 0 && (includeCollapsed || item->GetFlag(ITEM_EXPANDED));
}

KXReportCtrlItem* GetLastInSubtree(KXReportCtrlItem* item, bool includeCollapsed)
{
    while (GetIsOpen(item, includeCollapsed))
        item = item->GetChild(item->GetNumberChildren() - 1);
    return item;
}

// Steps in display order: children first, then the next sibling, then the next sibling of the
// nearest ancestor that has one. With A holding A1 and A2, followed by B, an open A leads to A1,
// A2 and B; a collapsed A leads straight to B. After the last item the climb runs past the root
// and gives null.
KXReportCtrlItem* StepForward(KXReportCtrlItem* item, bool includeCollapsed)
{
    if (GetIsOpen(item, includeCollapsed))
        return item->GetChild(0);
    while (item && !item->GetNextSibling())
        item = item->GetParent();
    return item ? item->GetNextSibling() : nullptr;
}

// The reverse of StepForward: from B it goes to A2 if A is open, otherwise to A. From the first
// top-level item it reaches the root, and only the step after that gives null.
KXReportCtrlItem* StepBack(KXReportCtrlItem* item, bool includeCollapsed)
{
    KXReportCtrlItem* sibling = item->GetPreviousSibling();
    return sibling ? GetLastInSubtree(sibling, includeCollapsed) : item->GetParent();
}

} // namespace

KXReportCtrlData::KXReportCtrlData()
    : m_nSortCompareMode(IStringHelper::COMPARE_NO_CASE), m_pRoot(std::make_unique<KXReportCtrlInternalRootItem>(this))
{
    // The root has to be expanded, or walks that skip collapsed branches would never reach the
    // top-level items.
    m_pRoot->SetFlag(ITEM_EXPANDED);
}

KXReportCtrlData::~KXReportCtrlData()
{
    // With this set, ItemDeleting returns at once and does not touch sibling links or sets while
    // the whole tree is going down.
    m_bDeletingAll = true;
    m_pRoot.reset();
}

KXReportCtrlItem* KXReportCtrlData::CreateItemObject(KXReportCtrlItem*)
{
    return new KXTreeReportCtrlItem(this);
}

KXReportCtrlItem* KXReportCtrlData::CreateItem(KXReportCtrlItem* parent, const KXString& text, int image, int data,
                                               KXReportCtrlItem* after)
{
    if (!parent)
        parent = m_pRoot.get();
    KXReportCtrlItem* item = CreateItemObject(parent);
    if (!item)
        return nullptr;
    // Text, image and data are set before AddItem, because a sorted insertion compares the text of
    // the new item.
    if (!text.IsEmpty())
        item->SetText(text, 0);
    item->SetImage(image);
    item->SetItemData(data);
    return AddItem(item, parent, after);
}

// Among Ant, Cat and Dog, inserting after Ant gives 1, and so does a sorted Bee. A sorted "cat"
// gives 2, behind its equal, because only a strictly greater sibling stops the search. An `after`
// that is not among the siblings gives 3, the end. Sorted insertion relies on the siblings being
// in order already.
int KXReportCtrlData::GetInsertIndex(KXReportCtrlItem* item, const KXReportCtrlItemArray& siblings,
                                     KXReportCtrlItem* after) const
{
    const int count = siblings.GetCount();
    if (count == 0 || after == kInsertFirst)
        return 0;
    if (!after || after == kInsertLast || after == siblings.GetLast())
        return count;
    if (after != kInsertSorted)
    {
        const int index = siblings.Find(after);
        return index < 0 ? count : index + 1;
    }

    IStringHelper* strings = GetStringHelper();
    const KXString text = GetItemText(item, 0);
    for (int index = 0; strings && index < count; ++index)
    {
        if (strings->Compare(text, GetItemText(siblings[index], 0), IStringHelper::COMPARE_NO_CASE) < 0)
            return index;
    }
    return count;
}

KXReportCtrlItem* KXReportCtrlData::AddItem(KXReportCtrlItem* item, KXReportCtrlItem* parent, KXReportCtrlItem* after,
                                            bool destroyOnFailure)
{
    // An item that is already in the tree is refused but not destroyed, whatever
    // `destroyOnFailure` says, since the tree still uses it.
    if (!item || m_setItems.contains(item))
        return nullptr;
    // There is no tree to add to while it is being taken down.
    if (m_bDeletingAll)
    {
        if (destroyOnFailure)
            item->Destroy();
        return nullptr;
    }

    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    if (!parent)
        parent = m_pRoot.get();
    item->m_pParent = parent;
    KXReportCtrlItemArray& siblings = *parent->GetChildren(/*create=*/true);
    parent->LinkChild(siblings.InsertAt(GetInsertIndex(item, siblings, after), item));
    // The item must be in the set before it is tallied, as TallyItem ignores items that are not.
    m_setItems.insert(item);
    TallyItem(item, /*enter=*/true);
    AppendDataChangeFlag(REPORT_CHANGE_ITEM_ADDED);
    return item;
}

// Adds an item to the selection set and the counts, or takes it out. Entering and leaving must see
// the same flags and number of images, or the counts drift; a change to either on a known item
// therefore needs a leave before it and an enter after it.
void KXReportCtrlData::TallyItem(KXReportCtrlItem* item, bool enter)
{
    const int images = item->GetAdditionalImages().GetCount();
    if ((!item->GetFlag(ITEM_HEADER | ITEM_SELECTED) && images == 0) || !m_setItems.contains(item))
        return;

    const int step = enter ? 1 : -1;
    if (item->GetFlag(ITEM_HEADER))
        m_nHeaderCount += step;
    // The map holds how many items have a given number of images. With two items of 3 images and
    // one of 5 it is {3: 2, 5: 1}; when the last one leaves, key 5 has to go, because
    // GetLargestAdditionalImageCount simply reads the highest key.
    if (images > 0 && (m_mapItemsByImageCount[images] += step) == 0)
        m_mapItemsByImageCount.erase(images);
    if (enter && item->GetFlag(ITEM_SELECTED))
        m_setSelected.insert(item);
    else
        m_setSelected.erase(item);
}

int KXReportCtrlData::GetLargestAdditionalImageCount() const
{
    return m_mapItemsByImageCount.empty() ? 0 : m_mapItemsByImageCount.rbegin()->first;
}

bool KXReportCtrlData::DeleteItem(KXReportCtrlItem* item)
{
    if (!ValidateItem(item))
        return false;

    if (item->GetFlag(ITEM_SELECTED) && GetChangeSelectionOnDeleteSelectedItem())
    {
        // Among A, B and C, deleting B selects C and deleting C selects B. An only child passes
        // the selection to its parent, unless that is the root; then there is no neighbor and
        // Select gets null.
        KXReportCtrlItem* neighbor = item->GetNextSibling() ? item->GetNextSibling() : item->GetPreviousSibling();
        if (!neighbor && !GetItemIsAtRoot(item))
            neighbor = item->GetParent();
        const CProbe probe(this);
        const bool selected = Select(neighbor);
        // Selecting may run code that deletes this item or the whole control. Nothing is left to
        // remove then, and members must not be touched.
        if (!probe.Survived(item))
            return selected;
    }

    // ValidateItem has let through only an item below the root, so the parent and its list of
    // children exist.
    KXReportCtrlItem* parent = item->GetParent();
    parent->RemoveChild(parent->GetChildren(/*create=*/false)->Find(item));
    AppendDataChangeFlag(REPORT_CHANGE_ITEMS_REMOVED | REPORT_CHANGE_DATA);
    return true;
}

bool KXReportCtrlData::DeleteChildItems(KXReportCtrlItem* item)
{
    if (!item)
        return false;
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    if (item->GetNumberChildren() > 0)
    {
        // The item itself stays. The removal flag is raised only when there was something to
        // remove.
        item->RemoveAllChildren();
        AppendDataChangeFlag(REPORT_CHANGE_ITEMS_REMOVED);
    }
    return true;
}

bool KXReportCtrlData::DeleteAllItems()
{
    if (!GetRootItem())
        return true;

    // The drop mark, the menu and the in-place edit are ended while the items still exist. Ending
    // them can run outside code, hence the probe before the data is cleared.
    const CProbe probe(this);
    DropSelect(nullptr, /*add=*/false, /*ensureVisible=*/true);
    KillRightClickMenu();
    if (probe.Survived())
        KillInPlaceEdit();
    if (!probe.Survived())
        return true;

    // Sets, counts and item pointers are emptied in one go, because ItemDeleting does no
    // bookkeeping while m_bDeletingAll is set. During that time AddItem refuses new items too.
    m_setItems.clear();
    m_setSelected.clear();
    m_mapItemsByImageCount.clear();
    m_nHeaderCount = 0;
    m_pDropSelectItem = m_pCurrentItem = m_pAnchorItem = m_pCaretItem = nullptr;

    m_bDeletingAll = true;
    m_pRoot->RemoveAllChildren();
    m_aryTextTable.RemoveAll();
    m_bDeletingAll = false;
    AppendDataChangeFlag(REPORT_CHANGE_ITEMS_REMOVED);
    return true;
}

void KXReportCtrlData::ItemDeleting(KXReportCtrlItem* item)
{
    if (m_bDeletingAll)
        return;

    // Has to come before the erase, since TallyItem skips items that are no longer in the set.
    TallyItem(item, /*enter=*/false);
    m_setItems.erase(item);
    if (item->m_pPreviousSibling)
        item->m_pPreviousSibling->m_pNextSibling = item->m_pNextSibling;
    if (item->m_pNextSibling)
        item->m_pNextSibling->m_pPreviousSibling = item->m_pPreviousSibling;

    // Remembered now because the loop clears the pointer. A menu open on the deleted item is
    // closed at the end, when no reference to the item remains.
    const bool wasDropTarget = item == m_pDropSelectItem;
    for (KXReportCtrlItem** reference : {&m_pDropSelectItem, &m_pCurrentItem, &m_pAnchorItem, &m_pCaretItem})
    {
        if (*reference == item)
            *reference = nullptr;
    }
    if (wasDropTarget)
        KillRightClickMenu();
}

bool KXReportCtrlData::GetContainsItem(const KXReportCtrlItem* item) const
{
    // The set lookup compares only the pointer, so a pointer to an item already deleted can be
    // asked about. The item itself is read only if the lookup finds it, so the order of the two
    // tests matters.
    return m_setItems.contains(item) && item->GetIsBelow(m_pRoot.get());
}

// Sets the caller's variable to null when the item is not in the tree, so it can be passed on
// after a failure as "no item".
bool KXReportCtrlData::ValidateItem(KXReportCtrlItem*& item) const
{
    if (!GetContainsItem(item))
        item = nullptr;
    return item != nullptr;
}

bool KXReportCtrlData::ValidateItems(KXReportCtrlItemArray& items) const
{
    items.RemoveIf([this](const KXReportCtrlItem* item) { return !GetContainsItem(item); });
    return true;
}

// In an empty tree this is the root itself, not null.
KXReportCtrlItem* KXReportCtrlData::GetLastItem(bool includeCollapsed) const
{
    return GetRootItem() ? GetLastInSubtree(m_pRoot.get(), includeCollapsed) : nullptr;
}

// Null starts at the root, which is itself a candidate: with `any` it is returned as it is,
// otherwise it has to pass GetAllowSelectItem like the others.
KXReportCtrlItem* KXReportCtrlData::GetNextItem(KXReportCtrlItem* item, bool includeCollapsed, bool any,
                                                ESelectModes mode)
{
    if (!any)
        LayoutReportControl(/*force=*/false);
    item = item ? StepForward(item, includeCollapsed) : GetRootItem();
    while (item && !any && !GetAllowSelectItem(item, mode))
        item = StepForward(item, includeCollapsed);
    return item;
}

KXReportCtrlItem* KXReportCtrlData::GetPreviousItem(KXReportCtrlItem* item, bool includeCollapsed, bool any,
                                                    ESelectModes mode)
{
    if (!any)
        LayoutReportControl(/*force=*/false);
    item = item ? StepBack(item, includeCollapsed) : GetLastItem(includeCollapsed);
    while (item && !any && !GetAllowSelectItem(item, mode))
        item = StepBack(item, includeCollapsed);
    return item;
}

// From B among A, B and C, a delta of 5 gives C with `clamp` and null without it. A clamped walk
// back stops at A, as the root counts as the end. A delta of 0 gives null, not the item.
KXReportCtrlItem* KXReportCtrlData::GetDeltaItem(KXReportCtrlItem* item, int delta, bool includeCollapsed, bool any,
                                                 bool clamp, ESelectModes mode)
{
    if (delta == 0)
        return nullptr;
    // Widened to long long because the magnitude of the lowest int does not fit in an int.
    for (long long steps = std::llabs(delta); item && steps > 0; --steps)
    {
        KXReportCtrlItem* next = delta > 0 ? GetNextItem(item, includeCollapsed, any, mode)
                                           : GetPreviousItem(item, includeCollapsed, any, mode);
        if (clamp && (!next || next == m_pRoot.get()))
            break;
        item = next;
    }
    return item;
}

// Moves by rows and stays in the column. In a grid of three columns with items 0 to 6, one row
// down from 1 passes 2 and 3 and counts at 4. Another row down from 4 passes 5 and 6, finds no
// item in that column and returns 4.
KXReportCtrlItem* KXReportCtrlData::GetDeltaRowItem(KXReportCtrlItem* item, int delta, bool any, ESelectModes mode)
{
    if (!item || delta == 0)
        return nullptr;

    LayoutReportControl(/*force=*/false);
    KXReportCtrlItem* counted = item;
    for (long long rows = std::llabs(delta); rows > 0;)
    {
        KXReportCtrlItem* next =
            GetDeltaItem(item, delta > 0 ? 1 : -1, /*includeCollapsed=*/false, any, /*clamp=*/true, mode);
        // The clamped step gives back the same item at either end of the tree, which is what ends
        // the loop.
        if (next == item)
            break;
        item = next;
        if (item->GetRow() != counted->GetRow() && item->GetColumn() == counted->GetColumn())
        {
            counted = item;
            --rows;
        }
    }
    return counted;
}

// Reads the rectangle of the last layout, so the layout has to be current, as
// GetNextSelectableItem makes sure.
bool KXReportCtrlData::GetItemClickable(const KXReportCtrlItem* item)
{
    return item && !item->GetFlag(ITEM_HEADER | ITEM_HIDDEN) && !item->GetRect().IsEmpty();
}

KXReportCtrlItem* KXReportCtrlData::GetNextSelectableItem(KXReportCtrlItem* item, bool includeItself)
{
    LayoutReportControl(/*force=*/false);
    if (!item)
        item = GetRootItem();
    // The walk goes through collapsed branches too and leaves it to GetItemClickable to pass over
    // items without a rectangle.
    if (item && !includeItself)
        item = StepForward(item, /*includeCollapsed=*/true);
    while (item && !GetItemClickable(item))
        item = StepForward(item, /*includeCollapsed=*/true);
    return item;
}

KXReportCtrlItem* KXReportCtrlData::GetNextSiblingItem(const KXReportCtrlItem* item)
{
    return item ? item->GetNextSibling() : nullptr;
}

KXReportCtrlItem* KXReportCtrlData::GetPreviousSiblingItem(const KXReportCtrlItem* item)
{
    return item ? item->GetPreviousSibling() : nullptr;
}

// A null item is fine: it has no sibling, so its row is not read.
KXReportCtrlItem* KXReportCtrlData::GetNextSiblingRowStyleItem(const KXReportCtrlItem* item)
{
    KXReportCtrlItem* sibling = GetNextSiblingItem(item);
    return sibling && sibling->GetRow() == item->GetRow() ? sibling : nullptr;
}

// Zero levels give the item itself, and climbing past the root gives null.
KXReportCtrlItem* KXReportCtrlData::GetParentItem(KXReportCtrlItem* item, int levels)
{
    for (; item && levels > 0; --levels)
        item = item->GetParent();
    return item;
}

// The root is not counted: a top-level item gives 0 and its child 1. Null and the root give 0 as
// well.
int KXReportCtrlData::GetItemNumberParents(const KXReportCtrlItem* item)
{
    int depth = 0;
    for (item = item ? item->GetParent() : nullptr; item && item->GetParent(); item = item->GetParent())
        ++depth;
    return depth;
}

bool KXReportCtrlData::GetViewportInformation(int& count, int& firstRow, int& lastRow)
{
    count = firstRow = lastRow = 0;
    return true;
}
