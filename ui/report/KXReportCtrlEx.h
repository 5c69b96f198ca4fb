#pragma once

#include "ui/report/KXInPlaceEditReportCtrl.h"

// Adds what a press does once it leaves its cell: it draws a lasso around items, or starts to drag them.
class KXReportCtrlEx : public KXInPlaceEditReportCtrl
{
public:
    // The right button then draws a lasso; with `leftButton` the left one too, from an item that is not selected.
    void SetLassoEnabled(bool enable, bool leftButton = false);
    bool GetLassoSelectionActive() override { return m_bLassoActive; }
    // False when there was none.
    bool ReleaseLasso();
    void UpdateLassoSelection(KXPoint point);
    // Brings the point's surroundings into view. `throttle` sleeps so as to take at most 25 steps a second.
    void AutoScroll(KXPoint point, bool throttle);

    // Hooks
    virtual bool StartDrag(const KXReportCtrlItemArray&, KXPoint) { return false; }
    virtual bool GetAllowLassoFromPoint(KXPoint start);
    virtual bool UpdateOnReleaseLasso();

    // Looks at the remembered column.
    bool GetItemMatchesTypedNavigation(const KXString& typed, KXReportCtrlItem* item) override;
    bool DrawOverlays(CGDIBuffer* buffer, KXRect items, KXRect invalid) override;
    // The dragged items where they are in the client area, on a clear ground.
    bool OnGetDragImage(KXPtr<IKXImage>& image, KXPoint& offset) override;
    void OnTimer(unsigned id) override;
    void OnMouseMove(KXPoint point) override;
    void OnLButtonUp(KXPoint point) override;
    void OnRButtonDown(KXPoint point) override;
    void OnRButtonUp(KXPoint point) override;

private:
    void StartLassoOrDrag(KXPoint point);
    KXPoint GetDataPoint(KXPoint clientPoint);

    KXReportCtrlItemArray m_aryDragItems;
    // In data coordinates.
    KXPoint m_ptLassoStart;
    KXPoint m_ptLassoEnd;
    bool m_bLassoEnabled = false;
    bool m_bLeftButtonLasso = false;
    bool m_bLassoActive = false;
    bool m_bLassoAdds = false;
    KXTimer m_timerAutoScroll;
};
