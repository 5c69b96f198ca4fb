#pragma once

#include "core/containers/KXQSort.h"
#include "core/containers/KXStringArray.h"
#include "core/threads/KXDeleteProbe.h"
#include "ui/report/KXReportCtrlItem.h"

#include <map>
#include <unordered_set>

class KXWnd;

// The item tree under every report control, with its texts, selection, expansion and checks. It knows nothing of
// pixels. Every operation takes a null item, and answers null or false for it. Main thread only.
//
// "Display order" is pre-order; a walk enters collapsed items only with `includeCollapsed`.
class KXReportCtrlData : public IKXQSortCompare<KXReportCtrlItem*>
{
public:
    // Why GetAllowSelectItem is asked.
    enum ESelectModes
    {
        SELECT_MODE_DEFAULT = 0,
        SELECT_MODE_KEYBOARD = 1,
    };

    enum EEnsureVisibleModes
    {
        ENSURE_MINIMAL = 0,
        ENSURE_CENTER = 1,
        ENSURE_TOP_LEFT = 2,
        ENSURE_LEADING_EDGE = 3,
        ENSURE_CENTER_VERTICALLY = 4,
    };

    enum class ETextStorageModes
    {
        Columns,
        // These two keep column 0 only. The table never forgets a text before DeleteAllItems.
        SingleString,
        SharedTable,
    };

    // Positions that AddItem takes in place of the item to go after. Null is the same as kInsertLast.
    static inline KXReportCtrlItem* const kInsertSorted = reinterpret_cast<KXReportCtrlItem*>(-1);
    static inline KXReportCtrlItem* const kInsertFirst = reinterpret_cast<KXReportCtrlItem*>(-2);
    static inline KXReportCtrlItem* const kInsertLast = reinterpret_cast<KXReportCtrlItem*>(-3);

    static constexpr wchar_t kPathSeparator[] = L"\\";

    KXReportCtrlData();
    virtual ~KXReportCtrlData();

    // Building the tree. A null parent is the top level.
    KXReportCtrlItem* CreateItem(KXReportCtrlItem* parent, const KXString& text, int image = kNoImage, int data = 0,
                                 KXReportCtrlItem* after = nullptr);
    KXReportCtrlItem* AddItem(KXReportCtrlItem* item, KXReportCtrlItem* parent, KXReportCtrlItem* after = nullptr,
                              bool destroyOnFailure = true);
    virtual bool DeleteItem(KXReportCtrlItem* item);
    virtual bool DeleteChildItems(KXReportCtrlItem* item);
    virtual bool DeleteAllItems();

    int GetItemCount() const { return static_cast<int>(m_setItems.size()); }
    int GetHeaderCount() const { return m_nHeaderCount; }
    // The items that are not headers.
    int GetRowCount() const { return GetItemCount() - m_nHeaderCount; }

    // These take any pointer, also that of a deleted item. The last two drop what is not in the tree.
    bool GetContainsItem(const KXReportCtrlItem* item) const;
    bool ValidateItem(KXReportCtrlItem*& item) const;
    bool ValidateItems(KXReportCtrlItemArray& items) const;

    // Walking. Without `any`, only items that may be selected are answered. From null, a walk starts at its end of the
    // tree; backwards, it reaches the internal root before null.
    KXReportCtrlItem* GetInternalRootItem() const { return m_pRoot.get(); }
    KXReportCtrlItem* GetRootItem() const { return m_pRoot->GetChild(0); }
    KXReportCtrlItem* GetLastItem(bool includeCollapsed) const;
    KXReportCtrlItem* GetNextItem(KXReportCtrlItem* item, bool includeCollapsed, bool any = true,
                                  ESelectModes mode = SELECT_MODE_DEFAULT);
    KXReportCtrlItem* GetPreviousItem(KXReportCtrlItem* item, bool includeCollapsed, bool any = true,
                                      ESelectModes mode = SELECT_MODE_DEFAULT);
    KXReportCtrlItem* GetDeltaItem(KXReportCtrlItem* item, int delta, bool includeCollapsed, bool any, bool clamp,
                                   ESelectModes mode = SELECT_MODE_DEFAULT);
    // By rows, within the item's column, as far as there are any.
    KXReportCtrlItem* GetDeltaRowItem(KXReportCtrlItem* item, int delta, bool any,
                                      ESelectModes mode = SELECT_MODE_DEFAULT);
    KXReportCtrlItem* GetNextSelectableItem(KXReportCtrlItem* item, bool includeItself);
    static KXReportCtrlItem* GetNextSiblingItem(const KXReportCtrlItem* item);
    static KXReportCtrlItem* GetPreviousSiblingItem(const KXReportCtrlItem* item);
    static KXReportCtrlItem* GetNextSiblingRowStyleItem(const KXReportCtrlItem* item);
    static KXReportCtrlItem* GetParentItem(KXReportCtrlItem* item, int levels = 1);
    static int GetItemNumberParents(const KXReportCtrlItem* item);
    bool GetItemIsAtRoot(const KXReportCtrlItem* item) const { return item && item->GetParent() == m_pRoot.get(); }

    // Names are the texts of column 0. `populate` fills collapsed items on the way.
    KXReportCtrlItem* FindItemName(const KXString& name, KXReportCtrlItem* parent, bool caseSensitive, bool recursive);
    KXReportCtrlItem* FindItemPath(const KXStringArray& path, bool populate, bool caseSensitive);
    KXReportCtrlItem* FindItemPath(const KXString& path, const KXString& separator, bool populate, bool caseSensitive);
    void GetItemPathArray(KXReportCtrlItem* item, KXStringArray& path, bool leafFirst) const;
    KXString GetItemPath(KXReportCtrlItem* item) const;

    // Texts
    KXString GetItemText(const KXReportCtrlItem* item, int column) const;
    KXString GetItemText(int index, int column);
    void SetItemText(KXReportCtrlItem* item, int column, const KXString& text);
    // Refused while there are items.
    bool SetTextStorageMode(ETextStorageModes mode);

    // The store compares items, one pair at a time; sorting them is the owner's business.
    void SetSortColumn(int column, bool ascending);
    int GetSortColumn() const { return m_nSortColumn; }
    bool GetSortAscending() const { return m_bSortAscending; }
    void SetSortCompareMode(int mode) { m_nSortCompareMode = mode; }
    int KXQSort_Compare(KXReportCtrlItem** a, KXReportCtrlItem** b) override;

    // The next match at the depth of `from`, or else a deeper one, or else any.
    KXReportCtrlItem* GetTypedNavigationItem(const KXString& typed, KXReportCtrlItem* from);
    virtual bool GetItemMatchesTypedNavigation(const KXString& typed, KXReportCtrlItem* item);

    // Selection; the mode is one of REPORT_SWITCH_MODES. Without `add`, SWITCH_ON and SWITCH_OFF deselect every item
    // that is not listed, and SWITCH_OFF does no more. True when something changed, which may have destroyed the
    // control. Refused from within a selection hook.
    virtual bool Select(const KXReportCtrlItemArray& items, bool add = false, int mode = SWITCH_ON,
                        bool ensureVisible = true, int notify = SELECT_NOTIFY_NONE);
    bool Select(KXReportCtrlItem* item, bool add = false, int mode = SWITCH_ON, bool ensureVisible = true,
                int notify = SELECT_NOTIFY_NONE);
    bool SelectToggle(KXReportCtrlItem* item, bool add) { return Select(item, add, SWITCH_TOGGLE); }
    bool SelectToggleAll() { return SelectAll(SWITCH_TOGGLE); }
    bool SelectAll(int mode = SWITCH_ON);
    bool SelectNone() { return Select(KXReportCtrlItemArray(), /*add=*/false, SWITCH_OFF); }
    bool SelectFirstItem(bool select);
    // From the anchor to the item, which becomes the caret.
    bool SelectRange(KXReportCtrlItem* item, bool add);
    // Highlights the target of a press, a drag or a menu; without support for that, selects it.
    bool DropSelect(KXReportCtrlItem* item, bool add, bool ensureVisible);
    KXReportCtrlItem* GetDropSelect() const { return m_pDropSelectItem; }
    KXReportCtrlItem* GetAnchorItem() const { return m_pAnchorItem; }
    KXReportCtrlItem* GetCaretItem() const { return m_pCaretItem; }

    bool GetItemSelected(const KXReportCtrlItem* item, bool includeDescendants) const;
    bool GetItemIsOnlySelection(const KXReportCtrlItem* item) const;
    int GetSelectionCount(bool allWhenNone = false) const;
    KXReportCtrlItem* GetNextSelectedItem(KXReportCtrlItem* item, bool includeCollapsed);
    bool GetSelectedItems(KXReportCtrlItemArray& items);
    KXReportCtrlItem* GetFirstSelectedItem(bool onlyIfSingle = false);
    int GetFirstSelectedItemIndex(bool onlyIfSingle = false);

    // Expansion; the mode is one of REPORT_SWITCH_MODES.
    bool Expand(KXReportCtrlItem* item, int mode = SWITCH_ON, bool ensureVisible = false);
    bool Collapse(KXReportCtrlItem* item) { return Expand(item, SWITCH_OFF); }
    bool ExpandToggle(KXReportCtrlItem* item, bool ensureVisible) { return Expand(item, SWITCH_TOGGLE, ensureVisible); }
    bool ExpandAll(bool expand);
    // Gives the listed items that state, and all others the opposite one.
    bool ExpandPaths(const KXStringArray& paths, bool expand, int firstIndex);
    bool GetExpandedPaths(KXStringArray& paths, bool expanded, bool clear, bool sameStateAncestors);
    void CollapseRowStyleSiblings(KXReportCtrlItem* item, bool* collapsedSelected);

    // Checks; states are REPORT_CHECK_STATES. Inherited states are derived by UpdateChecks, which precedes a paint.
    bool Check(KXReportCtrlItem* item, int state);
    bool CheckToggle(KXReportCtrlItem* item);
    void UpdateChecks();

    // Settings
    virtual bool GetSingleSelection() { return m_bSingleSelection; }
    virtual void SetSingleSelection(bool single) { m_bSingleSelection = single; }
    virtual bool GetAutoCollapseEnabled() { return m_bAutoCollapse; }
    virtual void SetAutoCollapseEnabled(bool enable) { m_bAutoCollapse = enable; }
    virtual bool GetAutoExpandEnabled() { return m_bAutoExpand; }
    virtual void SetAutoExpandEnabled(bool enable) { m_bAutoExpand = enable; }
    virtual bool GetGridStyleNavigation() { return m_bGridStyleNavigation; }
    virtual void SetGridStyleNavigation(bool grid) { m_bGridStyleNavigation = grid; }
    virtual bool GetShowCheckboxes() { return m_bShowCheckboxes; }
    virtual void SetShowCheckboxes(bool show) { m_bShowCheckboxes = show; }
    virtual bool GetInheritCheckboxes() { return m_bInheritCheckboxes; }
    virtual void SetInheritCheckboxes(bool inherit) { m_bInheritCheckboxes = inherit; }
    virtual bool GetChangeSelectionOnDeleteSelectedItem() { return m_bChangeSelectionOnDelete; }
    virtual void SetChangeSelectionOnDeleteSelectedItem(bool change) { m_bChangeSelectionOnDelete = change; }
    virtual bool GetSupportDropSelect() { return m_bSupportDropSelect; }
    virtual void SetSupportDropSelect(bool support) { m_bSupportDropSelect = support; }
    virtual bool GetIncludeCollapsedItemsInTypedNavigation() { return m_bTypedNavigationInCollapsed; }
    virtual void SetIncludeCollapsedItemsInTypedNavigation(bool include) { m_bTypedNavigationInCollapsed = include; }
    virtual bool GetSelectOnCheck() { return m_bSelectOnCheck; }
    virtual void SetSelectOnCheck(bool select) { m_bSelectOnCheck = select; }

    // REPORT_CHANGES gather until the control paints.
    virtual void AppendDataChangeFlag(int flags) { m_nDataChangeFlags |= flags; }
    int GetDataChangeFlags() const { return m_nDataChangeFlags; }

    // What the layers above answer
    virtual KXWnd* GetWnd() { return nullptr; }
    virtual KXReportCtrlLayout* GetReportLayout() { return nullptr; }
    virtual bool LayoutReportControl(bool /*force*/) { return false; }
    virtual bool GetViewportInformation(int& count, int& firstRow, int& lastRow);
    virtual KXSize GetIdealDataSize(bool /*withFrame*/) { return {}; }
    virtual bool EnsureVisible(KXReportCtrlItem*, bool /*includeNext*/, EEnsureVisibleModes, bool /*animate*/)
    {
        return true;
    }
    virtual KXReportCtrlItem* GetItemByIndex(int) { return nullptr; }
    virtual int GetItemIndex(KXReportCtrlItem*) { return -1; }
    virtual void UpdateColumnRectangleForDrawing(int /*column*/, KXRect&) {}
    virtual int GetItemHeight() { return GetFontHeight() + kItemPadding; }
    virtual IKXFont* GetFont() { return nullptr; }
    virtual int GetFontHeight() { return kDefaultFontHeight; }
    virtual int GetFontAverageCharacterWidth() { return kDefaultCharacterWidth; }

    // Hooks. False from one that announces a change refuses the change.
    virtual KXReportCtrlItem* CreateItemObject(KXReportCtrlItem* parent);
    virtual bool ItemPopulateDynamic(KXReportCtrlItem*, bool /*expanding*/) { return true; }
    virtual bool ItemExpanding(KXReportCtrlItem*, bool /*expanding*/) { return true; }
    virtual bool ItemExpanded(KXReportCtrlItem*, bool /*expanded*/) { return true; }
    // From the destructor of every item, which may no longer be linked. An override calls the base.
    virtual void ItemDeleting(KXReportCtrlItem* item);
    virtual bool ItemSelected(KXReportCtrlItem*, bool /*select*/, int /*notify*/) { return true; }
    virtual bool ItemChecked(KXReportCtrlItem* item, int state);
    virtual int GetItemCheckState(KXReportCtrlItem* item, bool& inherit);
    virtual void NotifyCheckChanged() {}
    virtual bool ShowRightClickMenu(const KXReportCtrlItemArray&, KXPoint /*screenPoint*/) { return true; }
    virtual bool KillRightClickMenu() { return true; }
    virtual bool KillInPlaceEdit() { return true; }
    virtual bool GetAllowSelectItem(KXReportCtrlItem* item, ESelectModes mode);
    // With `add`, the items that are selected stay so.
    virtual bool GetAllowSelectItems(const KXReportCtrlItemArray& items, bool add);
    virtual bool GetAllowAutoExpand(KXReportCtrlItem*) { return true; }
    virtual bool IdealSizeChanged() { return true; }
    virtual bool UpdateAfterKeyboardNavigate() { return true; }
    virtual bool UpdateAfterSelectionChanged() { return true; }
    virtual bool UpdateAfterDataChange() { return true; }

protected:
    static constexpr int kDefaultFontHeight = 16;
    static constexpr int kDefaultCharacterWidth = 10;

    // Stands around a call that reaches the owner's code, which may delete items or the whole store.
    class CProbe
    {
    public:
        explicit CProbe(KXReportCtrlData* data) : m_pData(data), m_Probe(&data->m_ProbeHost) {}

        bool Survived() const { return !m_Probe.GetDeleted(); }
        bool Survived(const KXReportCtrlItem* item) const { return Survived() && m_pData->GetContainsItem(item); }

    private:
        KXReportCtrlData* m_pData;
        KXDeleteProbe m_Probe;
    };

    // Neither a header nor hidden, and laid out.
    static bool GetItemClickable(const KXReportCtrlItem* item);
    int GetLargestAdditionalImageCount() const;
    void SetAnchorAndCaret(KXReportCtrlItem* item) { m_pAnchorItem = m_pCaretItem = item; }
    void ClearDataChangeFlags() { m_nDataChangeFlags = 0; }

private:
    friend class KXReportCtrlItem;

    static constexpr int kItemPadding = 3;

    // The storage behind the items' own GetText and SetText.
    void GetItemText(const KXReportCtrlItem* item, void* slot, KXString& text, int column) const;
    void SetItemText(KXReportCtrlItem* item, void*& slot, const KXString& text, int column);
    void DeleteItemText(KXReportCtrlItem* item, void* slot);

    // Enters an item in the counts and sets below, or takes it out.
    void TallyItem(KXReportCtrlItem* item, bool enter);
    int GetInsertIndex(KXReportCtrlItem* item, const KXReportCtrlItemArray& siblings, KXReportCtrlItem* after) const;
    bool DeselectAllBut(const KXReportCtrlItemArray& items, bool ensureVisible);
    bool SelectItemInternal(bool select, bool setAnchor, bool ensureVisible, int notify);
    void AutoCollapse();
    // What the user or the owner collapses is no longer the selection's to collapse.
    void ForgetAutoExpanded(const KXReportCtrlItem* item);
    void AutoExpand();
    int UpdateChecksRecursive(KXReportCtrlItem* item);

    KXDeleteProbeHost m_ProbeHost;
    // With these no operation on one item has to walk the tree.
    std::unordered_set<const KXReportCtrlItem*> m_setItems;
    std::unordered_set<KXReportCtrlItem*> m_setSelected;
    std::map<int, int> m_mapItemsByImageCount;
    int m_nHeaderCount = 0;
    int m_nDataChangeFlags = 0;

    KXReportCtrlItem* m_pDropSelectItem = nullptr;
    // The item that Select is working on.
    KXReportCtrlItem* m_pCurrentItem = nullptr;
    KXReportCtrlItem* m_pAnchorItem = nullptr;
    KXReportCtrlItem* m_pCaretItem = nullptr;
    KXOwnedPtrArray<KXStringArray> m_aryAutoExpandedPaths;
    bool m_bInSelect = false;
    bool m_bDeletingAll = false;

    bool m_bSingleSelection = false;
    bool m_bAutoExpand = true;
    bool m_bAutoCollapse = true;
    bool m_bShowCheckboxes = false;
    bool m_bInheritCheckboxes = false;
    bool m_bGridStyleNavigation = false;
    bool m_bSupportDropSelect = true;
    bool m_bChangeSelectionOnDelete = true;
    bool m_bTypedNavigationInCollapsed = false;
    bool m_bSelectOnCheck = false;

    ETextStorageModes m_nTextStorageMode = ETextStorageModes::Columns;
    KXStringArray m_aryTextTable;
    int m_nSortColumn = kNoColumn;
    int m_nSortCompareMode;
    bool m_bSortAscending = true;

    // Last, because an item's destructor calls the store.
    std::unique_ptr<KXReportCtrlItem> m_pRoot;
};
