#pragma once

#include "ui/report/KXReportCtrlEx.h"
#include "ui/report/KXReportCtrlHeader.h"

enum LIST_AUTOSIZE_MODES : int
{
    LIST_AUTOSIZE_NONE = -1,
    LIST_AUTOSIZE_IDEAL = 0,
    LIST_AUTOSIZE_FILL = 1,   // ideal widths, grown or shrunk to the room
    LIST_AUTOSIZE_SHRINK = 2, // ideal widths, shrunk to the room
    LIST_AUTOSIZE_EQUAL = 3,
    LIST_AUTOSIZE_CUSTOM = 4,
};

class IAUIHeaderOwner
{
public:
    static constexpr int kNotSorted = -1;

    // The rank is 0 for the first sort column.
    virtual bool GetSortInfo(int column, int& rank, bool& ascending) = 0;
    virtual bool GetColumnResizable(int column) = 0;
    virtual KXString GetHeaderSkinWindow() { return L"List"; }
    virtual KXString GetHeaderSkinName() { return L"HeaderBar"; }

protected:
    ~IAUIHeaderOwner() = default;
};

// Adds columns under a header bar. Columns are named by their index, whatever order the user has put them in.
class KXColumnReportCtrl : public KXReportCtrlEx, public IAUIHeaderOwner
{
public:
    static constexpr int kDefaultWidth = -1;
    static constexpr int kLastColumn = -1;

    // Null when it is not a window.
    KXReportCtrlHeader* GetHeaderCtrl(bool create = false);
    // Without the header, a single column is as wide as the view.
    void SetShowHeader(bool show) { ChangeSetting(m_bShowHeader, show); }
    // A click then sets the store's sort column and direction.
    void SetSortOnHeaderClick(bool sort) { m_bSortOnHeaderClick = sort; }

    // The format is one of COLUMN_FORMATS. Gives the index, or -1.
    int InsertColumn(int index, const wchar_t* text, int format = COLUMN_LEFT, int width = kDefaultWidth, int = -1);
    bool DeleteAllColumns();
    KXString GetColumnText(int column);
    int GetColumnCount() override;
    // The indexes from left to right.
    bool GetColumnOrderArray(KXNumberArray<int>& indexes);
    int GetColumnIndexFromOrder(int order) override;
    int GetColumnOrderFromIndex(int index) override;
    // A negative width is that of the view.
    bool SetColumnWidth(int column, int width);

    // Only its left and right edges mean anything for the items.
    KXRect GetColumnRectangle(int column, bool scrolled = true, bool offset = true);
    // In client coordinates.
    KXRect GetSubItemRect(KXReportCtrlItem* item, int column);
    // One for each column; empty for those out of view.
    bool GetDrawSubItemRects(KXReportCtrlItem* item, KXArray<KXRect>& rects);
    bool DrawItemVerticalGridlines(CGDIBuffer* buffer, KXRect rect);

    // An available width of kDefaultWidth is that of the view.
    bool AutoSizeColumns(int first, int last, LIST_AUTOSIZE_MODES mode, int available = kDefaultWidth);
    bool GetColumnsIdealWidth(KXNumberArray<int>& widths, KXNumberArray<int>& columns, int first, int last,
                              int* available, LIST_AUTOSIZE_MODES mode);
    int GetIdealWidthForAllColumns(bool leaveRoomForScrollbar);

    // Hooks
    bool GetSortInfo(int column, int& rank, bool& ascending) override;
    bool GetColumnResizable(int /*column*/) override { return true; }
    virtual bool GetAllowColumnResize(int /*column*/) { return true; }
    virtual void UnfreezeColumn(int /*column*/) {}
    virtual void OnHeaderClick(int column);
    virtual void OnHeaderRightClick(int /*column*/) {}
    virtual bool GetColumnsValid() { return true; }
    // Widths or order have changed.
    virtual bool SaveColumns() { return true; }
    // Below 1 for no opinion.
    virtual int GetAutoSizeColumnDataIdealSize(int /*column*/, KXReportCtrlItem*, KXFont*) { return 0; }
    virtual int GetAutoSizeColumnForcedWidth(int /*column*/) { return 0; }
    virtual int GetAutoSizeColumnExtraWidth(int /*column*/) { return 0; }
    virtual bool GetAutoSizeColumnLocked(int /*column*/) { return false; }
    virtual bool GetAutoSizeTruncateLongValues() { return true; }
    virtual int GetAutoSizeSampleSize() { return 50; }
    virtual int GetAutoSizeLargestFontWeight();
    virtual LIST_AUTOSIZE_MODES GetAutoSizeColumnsOnSizeMode() { return LIST_AUTOSIZE_NONE; }
    virtual bool AutoSizeColumnsCustom(int /*available*/) { return false; }

    KXReportCtrlItem* HitTest(KXPoint point, int* column = nullptr, bool anywhere = false) override;
    int GetItemFixedWidth() override { return m_nColumnsWidth; }
    void UpdateColumnRectangleForDrawing(int column, KXRect& rect) override;
    void UpdateRedrawRectForColumn(KXRect& rect, int column) override;
    void AppendDataChangeFlag(int flags) override;
    bool LayoutChildControls(CLayoutHelper& layout) override;
    bool GetCanInPlaceEdit(const KXReportCtrlItemArray& items, int column) override;
    KXRect GetInPlaceEditRectangle(const KXReportCtrlItemArray& items, int column) override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;

private:
    friend class KXReportCtrlHeader;

    int GetVerticalScrollbarWidth();
    void AnalyzeColumnRectangles(KXRect area, bool fitSingleColumn);
    bool ApplyIdealWidths(int first, int last, LIST_AUTOSIZE_MODES mode, int available);
    void SampleColumnWidths(const KXNumberArray<int>& columns, bool capLongValues,
                            std::vector<KXNumberArray<int>>& samples);
    int ChooseColumnWidth(int column, KXNumberArray<int>& samples);

    KXTypedWndPtr<KXReportCtrlHeader> m_wndHeader;
    int m_nColumnsWidth = -1;
    KXSize m_sizeLastClient;
    // The layout itself is changing widths, so the header must not ask for another one.
    bool m_bAutoSizing = false;
    bool m_bShowHeader = true;
    bool m_bSortOnHeaderClick = true;
    bool m_bHeaderClickRunning = false;
};
