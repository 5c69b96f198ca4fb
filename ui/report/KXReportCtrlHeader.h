#pragma once

#include "core/containers/KXArray.h"
#include "ui/report/ReportTypes.h"
#include "ui/window/KXControlWnd.h"

class KXColumnReportCtrl;

enum COLUMN_FORMATS : int
{
    COLUMN_LEFT = 0,
    COLUMN_RIGHT = 1,
    COLUMN_CENTER = 2,
    COLUMN_ALIGNMENT_MASK = 3,
};

// The header bar of a column control. It keeps the columns, and lets the user resize, reorder and click them.
// A column's index names its data, and its order is its place from the left.
class KXReportCtrlHeader : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(KXReportCtrlHeader, KXControlWnd)

    struct CColumn
    {
        KXString m_strText;
        int m_nFormat = COLUMN_LEFT;
        int m_nWidth = 100;
        int m_nIndex = 0;
        int m_nOrder = 0;
        // Unscrolled.
        KXRect m_rcColumn;
        // These two are as of the last paint.
        KXRect m_rcText;
        bool m_bTruncated = false;
        // It does not scroll sideways.
        bool m_bFrozen = false;
    };

    enum EHitTestModes
    {
        HIT_COLUMN = 0,
        HIT_X_ONLY = 1,
        HIT_RESIZE_GRIP = 2,
        // The column whose place the dragged one would take.
        HIT_DROP_POSITION = 3,
    };

    // Creates it in the owner, which has yet to add it.
    explicit KXReportCtrlHeader(KXColumnReportCtrl* owner);

    // Takes the column over, shows it last, and gives its index.
    int Add(CColumn* column, int index);
    // These three answer whether anything changed.
    bool RemoveAll();
    bool SetColumnWidth(int index, int width);
    // With `notify`, the owner unfreezes the columns from that index on.
    bool MoveColumn(int index, int order, bool notify);
    void UpdateColumns(bool notifyOwner);
    static int ClampColumnWidth(int width);

    int GetColumnCount() const { return m_aryColumns.GetCount(); }
    // Null for a bad index.
    CColumn* GetColumn(int index) const;
    void GetColumns(KXPointerArray<CColumn>& columns, bool sorted) const;
    // `itemsOffset` gives the left and right edges in the owner's client coordinates.
    KXRect GetColumnRect(int index, bool scrolled, bool itemsOffset) const;
    // Left of this, in the header, the column is hidden by a frozen one; 0 when none hides it.
    int GetFrozenEdge(int index) const;
    // The point is in the header's client coordinates. Gives an index, or kNoColumn.
    int HitTest(KXPoint point, EHitTestModes mode) const;
    bool GetIsPressed() const { return m_nPressedColumn != kNoColumn || m_nResizingColumn != kNoColumn; }

    // `record` notes where the caption went, for its tooltip.
    void DrawColumnHeader(IKXImage* image, int index, KXRect rect, int state, KXFont& numberFont, bool record);

    void OnInitialize() override;
    void OnLayout(CLayoutHelper& layout) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;
    void OnMouseMove(KXPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(KXPoint point) override;
    void OnLButtonUp(KXPoint point) override;
    void OnLButtonClk(KXPoint point) override;
    void OnLButtonDblClk(KXPoint point) override;
    void OnRButtonUp(KXPoint point) override;
    int OnGetCursor(KXPoint point) override;
    KXString OnGetTooltipText(KXPoint point) override;

private:
    KXRect GetShownRect(int index) const { return GetColumnRect(index, /*scrolled=*/true, /*itemsOffset=*/false); }
    int GetDropPosition(KXPoint point) const;
    int GetColumnState(int index, int hot) const;
    bool GetIsBusy() const;
    void ReportClick(void (KXColumnReportCtrl::*handler)(int), int column);
    void DrawDraggedColumn(IKXImage* target, int mouseX, KXFont& numberFont);

    KXColumnReportCtrl* m_pOwner;
    KXOwnedPtrArray<CColumn> m_aryColumns;
    // The same columns from left to right.
    KXPointerArray<CColumn> m_aryShown;

    int m_nPressedColumn = kNoColumn;
    KXPoint m_ptPress;
    int m_nResizingColumn = kNoColumn;
    bool m_bResized = false;
    // From the pointer to the edge that it drags.
    int m_nGrabOffset = 0;
    int m_nDraggedColumn = kNoColumn;
};
