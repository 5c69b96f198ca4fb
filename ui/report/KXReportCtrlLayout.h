#pragma once

#include "core/app/KXTimer.h"
#include "ui/report/KXReportCtrlData.h"
#include "ui/window/CPosition.h"

#include <atomic>

// Gives the items their rectangles, and scrolls them. A change only marks the layout as pending; every query that needs
// positions lays out first.
//
// Data coordinates start at the top left of the items area and ignore scrolling.
class KXReportCtrlLayout : public KXReportCtrlData
{
public:
    enum EKXReportCtrlLayoutSearchChildItemsTypes
    {
        SEARCH_BY_POSITION = 0,
        SEARCH_BY_INDEX = 1,
    };

    // Only the vertical position counts.
    enum EVisibleStates
    {
        VISIBLE_STATE_EMPTY = 0,
        VISIBLE_STATE_ABOVE = 1,
        VISIBLE_STATE_BELOW = 2,
        VISIBLE_STATE_IN_VIEW = 3,
    };

    // As a coordinate of SetScroll.
    static constexpr int kKeepScroll = -1;

    KXReportCtrlLayout* GetReportLayout() override { return this; }
    void AppendDataChangeFlag(int flags) override;
    bool LayoutReportControl(bool force) override;
    int GetReportLayoutCount() const { return m_nReportLayoutCount; }

    // Settings
    bool GetBorder() const { return m_bBorder; }
    void SetBorder(bool border) { ChangeSetting(m_bBorder, border); }
    const KXRect& GetMargins() const { return m_rcMargins; }
    void SetMargins(const KXRect& margins) { ChangeSetting(m_rcMargins, margins); }
    bool GetExpandButtonOnRight(const KXReportCtrlItem* item) const;
    void SetExpandButtonsOnRight(bool topLevel, bool nested);
    // The number of items in a row.
    int GetColumns() const { return m_nColumns; }
    void SetColumns(int columns) { ChangeSetting(m_nColumns, columns < 1 ? 1 : columns); }
    void SetFullWidthRows(bool full) { ChangeSetting(m_bFullWidthRows, full); }
    // Every item fills the view, and scrolling snaps to one and selects it.
    bool GetPagePerItem() const { return m_bPagePerItem; }
    void SetPagePerItem(bool pages) { ChangeSetting(m_bPagePerItem, pages); }

    // Rectangles. `scrolled` applies the scroll position and `offset` the place of the items area: both together turn
    // data coordinates into client coordinates.
    KXRect GetControlClientRect();
    KXRect GetInsideBorderRect();
    KXRect GetItemsRect(bool update = true);
    KXRect GetItemRect(KXReportCtrlItem* item, bool scrolled = true, bool offset = true, bool extendToNext = false);
    // Leaves an empty rectangle alone.
    void AdjustItemRectToClientRect(KXRect& rect, bool scrolled = true, bool offset = true);
    void AdjustClientRectToItemRect(KXRect& rect, bool scrolled = true, bool offset = true);
    KXRect GetScreenRectFromItemRect(KXRect rect, bool scrolled);
    KXSize GetIdealDataSize(bool withFrame) override;
    // Measures about that many items, and answers the width that the given share of them (0 to 1) fits in.
    virtual int GetIdealDataWidthHandlingOutliers(int samples, double percentile);

    // What is in view
    EVisibleStates GetItemRectVisibleState(const KXRect& dataRect);
    EVisibleStates GetItemVisibleState(KXReportCtrlItem* item);
    bool GetItemVisible(KXReportCtrlItem* item, bool excludeAbove = true, bool excludeBelow = true);
    KXReportCtrlItem* GetNextVisibleItem(KXReportCtrlItem* item);
    KXReportCtrlItem* GetFirstRootWithVisibleItems();
    int GetVisibleRows();
    bool GetViewportInformation(int& count, int& firstRow, int& lastRow) override;
    virtual bool GetViewportInformation(int& columns, int& rows, int& firstIndex, int& lastIndex);

    // The display index counts every item but headers, collapsed or not.
    KXReportCtrlItem* GetItemByIndex(int index) override;
    int GetItemIndex(KXReportCtrlItem* item) override;
    // The last child that starts at or before the top of the view, or the index.
    KXReportCtrlItem* SearchChildItems(KXReportCtrlItem* parent, KXReportCtrlItem* defaultItem, bool recurse,
                                       EKXReportCtrlLayoutSearchChildItemsTypes type, int index);

    // With `anywhere`, also items that are scrolled out of view.
    virtual KXReportCtrlItem* HitTest(KXPoint point, int* column = nullptr, bool anywhere = false);
    bool SelectRect(KXRect dataRect, bool add, bool select);

    // Scrolling. The displayed position follows the destination, at once or frame by frame.
    int GetScrollX() const { return GetScrollPosition().x; }
    int GetScrollY() const { return GetScrollPosition().y; }
    KXPoint GetScrollPosition() const;
    int GetScrollDestinationX() const { return m_ptScrollDestination.x; }
    int GetScrollDestinationY() const { return m_ptScrollDestination.y; }
    bool GetScrollAnimating() const { return m_bScrollAnimating; }
    // Below 1 when everything fits.
    virtual int GetMaximumScrollX();
    virtual int GetMaximumScrollY();
    // These three answer whether the destination changed.
    bool SetScroll(int x, int y, bool animate);
    bool EnsureVisible(KXReportCtrlItem* item, bool includeNext, EEnsureVisibleModes mode, bool animate) override;
    virtual bool EnsureVisible(KXRect dataRect, EEnsureVisibleModes mode, int margin, bool animate);
    // One frame. True when the displayed position moved. Every frame is advanced alike, so it takes no argument.
    bool UpdateAnimatedScroll();

    // The state is the scroll position, x and y, and then the paths of the items that are expanded, or collapsed.
    virtual bool SaveState(KXStringArray& state, bool expanded);
    virtual bool LoadState(const KXStringArray& state, bool expanded, bool loadExpansion, bool loadScroll);

    // Hooks
    // Takes the room of the child controls from the layout.
    virtual bool LayoutChildControls(CLayoutHelper&) { return true; }
    virtual bool UpdateBeforeLayout() { return true; }
    virtual bool UpdateAfterLayout() { return true; }
    virtual bool UpdateBeforeItemLayout() { return true; }
    virtual void StartAnimatedScrollLoop() {}
    virtual void StopAnimatedScrollLoop() {}
    virtual bool GetScrollbarSizes(int& verticalWidth, int& horizontalHeight);
    virtual bool GetScrollbarVerticalRequired(KXRect /*items*/) { return false; }
    virtual bool GetScrollbarHorizontalRequired(KXRect /*items*/) { return false; }
    virtual bool UpdateScrollbars() { return true; }
    virtual bool PositionScrollbars(KXRect /*vertical*/, KXRect /*horizontal*/, KXRect /*corner*/) { return true; }
    virtual bool GetAllowScrollX() { return true; }
    virtual bool GetAllowScrollY() { return true; }
    // The least width of every item; -1 for none.
    virtual int GetItemFixedWidth() { return -1; }

protected:
    template <class T>
    void ChangeSetting(T& setting, const T& value)
    {
        if (setting == value)
            return;
        setting = value;
        AppendDataChangeFlag(REPORT_CHANGE_SIZE);
    }

    bool GetIsInLayout() const { return m_bInLayout; }
    // From data to client coordinates, as of the last layout.
    KXPoint GetDataToClientOffset(bool scrolled = true, bool offset = true) const;

private:
    // The place of the next row, while the items are laid out.
    struct CPen
    {
        int y = 0;
        int row = 0;
    };

    void LayoutWithScrollbars();
    CLayoutHelper LayoutFrame();
    void LayoutReportControlInternal(const KXRect& items);
    void ResetAllItems();
    void UpdateItemRectsRecursive(KXReportCtrlItem* item, int x, CPen& pen);
    void PlaceRow(KXReportCtrlItem* first, int x, CPen& pen);
    void UpdateItemRect(KXReportCtrlItem* item, int x, const CPen& pen, int column, int count);

    KXReportCtrlItem* GetFirstChildInTopRow(KXReportCtrlItem* parent);
    KXReportCtrlItem* GetRowNeighborOfAncestor(KXReportCtrlItem* item);
    void MoveScrollDestination(KXPoint destination);
    void SnapToPage();
    void FollowScrollDestination(bool animate);
    // The item's rectangle, across only as wide as what it draws.
    KXRect GetItemShownSpan(KXReportCtrlItem* item) const;

    bool m_bBorder = false;
    KXRect m_rcMargins;
    bool m_bTopLevelExpandOnRight = false;
    bool m_bNestedExpandOnRight = false;
    int m_nColumns = 1;
    bool m_bFullWidthRows = false;
    bool m_bPagePerItem = false;

    KXRect m_rcClient;
    KXRect m_rcInsideBorder;
    KXRect m_rcItems;
    int m_nDataWidth = -1;
    int m_nDataHeight = -1;
    int m_nReportLayoutCount = 0;
    std::atomic<bool> m_bLayoutPending = false;
    std::atomic<bool> m_bScrollbarsPending = false;
    bool m_bChildControlsPending = false;
    bool m_bInLayout = false;

    KXPoint m_ptScrollDestination;
    // The displayed position less the destination. Far down a long list a float could not hold the position itself
    // finely enough for the animation ever to arrive.
    CPosition m_ScrollLag;
    KXTimer m_timerScroll;
    bool m_bScrollAnimating = false;
    bool m_bInScrollSelect = false;
};
