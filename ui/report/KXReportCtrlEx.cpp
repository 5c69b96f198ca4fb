#include "ui/report/KXReportCtrlEx.h"

#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXSkinningHelpers.h"

namespace
{

constexpr unsigned kAutoScrollIntervalMs = 40;
constexpr int kAutoScrollMargin = 36;
// Keeps the frame of a lasso that reaches out of view from showing at the edge.
constexpr int kLassoOverhang = 16;

} // namespace

void KXReportCtrlEx::SetLassoEnabled(bool enable, bool leftButton)
{
    m_bLassoEnabled = enable;
    m_bLeftButtonLasso = leftButton;
}

bool KXReportCtrlEx::GetAllowLassoFromPoint(KXPoint)
{
    return m_bLassoEnabled &&
           (!KXKeyboard::GetKeyPressed(kKeyLeftMouseButton) || (m_bLeftButtonLasso && !m_bClickItemWasSelected));
}

bool KXReportCtrlEx::GetItemMatchesTypedNavigation(const KXString& typed, KXReportCtrlItem* item)
{
    IStringHelper* strings = GetStringHelper();
    return strings && item && !item->GetFlag(ITEM_HEADER) &&
           strings->GetMatchesTypedNavigation(GetItemText(item, GetRememberedColumn()), typed);
}

KXPoint KXReportCtrlEx::GetDataPoint(KXPoint clientPoint)
{
    LayoutReportControl(/*force=*/false);
    return clientPoint - GetDataToClientOffset();
}

void KXReportCtrlEx::OnMouseMove(KXPoint point)
{
    const bool moved = point != m_ptLastMouseMove;
    const KXWndDeleteProbe probe(this);
    KXInPlaceEditReportCtrl::OnMouseMove(point);
    if (!probe.Survived())
        return;
    if (m_bLassoActive)
        UpdateLassoSelection(point);
    else if (moved && m_bMouseButtonDown)
        StartLassoOrDrag(point);
}

void KXReportCtrlEx::StartLassoOrDrag(KXPoint point)
{
    if (!KXKeyboard::GetKeyPressed(kKeyLeftMouseButton) && !KXKeyboard::GetKeyPressed(kKeyRightMouseButton))
        return;
    int column = kNoColumn;
    const KXReportCtrlItem* item = HitTest(point, &column);
    // A press that has been dealt with, as on a check box, leaves no sequence to go on with.
    if (m_nClickCount == 0 || (item == GetLastClickItem() && column == GetLastClickColumn()))
        return;

    if (GetAllowLassoFromPoint(m_ptClickStart))
    {
        m_ptLassoStart = m_ptLassoEnd = GetDataPoint(m_ptClickStart);
        m_bLassoAdds = KXKeyboard::GetKeyPressed(kKeyShift);
        m_bLassoActive = true;
        SetTimer(TIMER_REPORT_LASSO, kAutoScrollIntervalMs);
        // The button may be released outside the control.
        SetCapture();
    }
    else if (GetLastClickItem() && GetSelection(m_aryDragItems, /*useDropSelect=*/true))
    {
        m_bMouseButtonDown = false;
        StartDrag(m_aryDragItems, point);
    }
}

void KXReportCtrlEx::UpdateLassoSelection(KXPoint point)
{
    const KXPoint end = GetDataPoint(point);
    const bool moved = end != m_ptLassoEnd;
    const KXWndDeleteProbe probe(this);
    if (moved && m_bLassoAdds)
        SelectRect({m_ptLassoStart, m_ptLassoEnd}, /*add=*/true, /*select=*/false);
    if (probe.Survived())
        AutoScroll(point, /*throttle=*/false);
    if (probe.Survived() && moved)
    {
        m_ptLassoEnd = end;
        Redraw();
        SelectRect({m_ptLassoStart, m_ptLassoEnd}, m_bLassoAdds, /*select=*/true);
    }
    if (probe.Survived())
        UpdateWindow();
}

void KXReportCtrlEx::AutoScroll(KXPoint point, bool throttle)
{
    const KXWndDeleteProbe probe(this);
    const KXRect spot(GetDataPoint(point), KXSize());
    if (!EnsureVisible(spot, ENSURE_MINIMAL, kAutoScrollMargin, /*animate=*/true) || !throttle || !probe.Survived())
        return;
    if (const double elapsedMs = m_timerAutoScroll.GetElapsedMS(/*reset=*/true); elapsedMs < kAutoScrollIntervalMs)
        Sleep(kAutoScrollIntervalMs - static_cast<unsigned>(elapsedMs));
}

bool KXReportCtrlEx::ReleaseLasso()
{
    if (!std::exchange(m_bLassoActive, false))
        return false;
    OnStopClickSequence();
    KillTimer(TIMER_REPORT_LASSO);
    UpdateOnReleaseLasso();
    Redraw();
    return true;
}

bool KXReportCtrlEx::UpdateOnReleaseLasso()
{
    UpdateInPlaceEditPosition(KXMousePoint(this), /*isClientPoint=*/true);
    return true;
}

void KXReportCtrlEx::OnTimer(unsigned id)
{
    if (id == TIMER_REPORT_LASSO)
        UpdateLassoSelection(KXMousePoint(this));
    else
        KXInPlaceEditReportCtrl::OnTimer(id);
}

void KXReportCtrlEx::OnLButtonUp(KXPoint point)
{
    // The press that drew a lasso clicks nothing.
    if (ReleaseLasso())
        OnStopClickSequence();
    KXInPlaceEditReportCtrl::OnLButtonUp(point);
}

void KXReportCtrlEx::OnRButtonDown(KXPoint point)
{
    UpdateInPlaceEditPosition(point, /*isClientPoint=*/true);
    KXInPlaceEditReportCtrl::OnRButtonDown(point);
}

void KXReportCtrlEx::OnRButtonUp(KXPoint point)
{
    // The press that drew a lasso clicks nothing.
    if (ReleaseLasso())
        OnStopClickSequence();
    KXInPlaceEditReportCtrl::OnRButtonUp(point);
}

bool KXReportCtrlEx::DrawOverlays(CGDIBuffer* buffer, KXRect items, KXRect)
{
    if (IKXSkinItem* lasso = m_bLassoActive ? KXSkinningHelpers::GetValidItem(L"List", L"Lasso") : nullptr)
    {
        const KXRect rect = KXRect(m_ptLassoStart, m_ptLassoEnd).Normalized().Moved(GetDataToClientOffset());
        lasso->Draw(buffer->GetImage(), rect.Intersected(items.Inflated(kLassoOverhang, kLassoOverhang)));
    }
    return true;
}

bool KXReportCtrlEx::OnGetDragImage(KXPtr<IKXImage>& image, KXPoint&)
{
    ValidateItems(m_aryDragItems);
    CGDIBuffer buffer;
    if (m_aryDragItems.IsEmpty() || !buffer.CreateBuffer(GetClientRect()))
        return true;

    buffer.Flush(0, kTransparent);
    KXReportCtrlDrawItemsInfo info = GetPresentDrawItemsInfo();
    info.m_nPass = KXReportCtrlDrawItemsInfo::PASS_ITEM;
    for (KXReportCtrlItem* item : m_aryDragItems)
    {
        if (GetItemRect(item).Intersects(GetClientRect()))
            DrawItem(info, item, &buffer);
    }

    image.Assign(CreateKXImage());
    if (image)
        image->CopyFrom(buffer.GetImage());
    return true;
}
