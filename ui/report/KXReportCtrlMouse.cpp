/*
 * Turns mouse input into selection, expansion, check marks, menus and scrolling. The start of a
 * click sequence records the item under the pointer; a left press acts at once on its expand
 * button or checkbox, or else highlights the item through DropSelect, and the release ends that
 * highlight. The selection itself changes on the completed click, in ProcessClick. Handlers, focus
 * changes and base class calls can destroy the control, so a probe taken beforehand is asked
 * before members are used again.
 */
#include "platform/RunLoop.h"
#include "ui/report/KXReportCtrl.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXWndTools.h"

namespace
{

// A press this soon after a context menu has closed is the one that closed it.
constexpr int kMenuDismissMs = 10;
constexpr int kAutoScrollDivisor = 5;
constexpr unsigned kAutoScrollIntervalMs = 30;

} // namespace

void KXReportCtrl::MouseDown(KXPoint point)
{
    m_bMouseButtonDown = true;
    m_bClickItemWasSelected = m_pClickItem && m_pClickItem->GetFlag(ITEM_SELECTED);
    // Focus is taken only when this control is the window found at that point on the screen, so a
    // press over something that covers it leaves the focus alone.
    if (IsWindow() && IsWindowVisible(/*includeParents=*/true, /*checkArea=*/false) &&
        KXWndTools::WindowFromPoint(point + GetClientToScreenOffset()).Get() == this)
        SetFocus();
}

void KXReportCtrl::MouseUp()
{
    ReleaseCapture();
    m_bMouseButtonDown = false;
}

void KXReportCtrl::OnLButtonDown(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXReportCtrlDraw::OnLButtonDown(point);
    if (!probe.Survived() || GetControl(point, EInteractiveModes::Click, /*useCapture=*/true, /*recursive=*/false))
        return;
    MouseDown(point);
    // The item is validated again, because the base class call or the focus change may have
    // removed it since it was recorded.
    if (probe.Survived() && ValidateItem(m_pClickItem))
        PressItem(m_pClickItem, point);
}

void KXReportCtrl::PressItem(KXReportCtrlItem* item, KXPoint point)
{
    KXReportCtrlItemRects rects;
    if (!item->AnalyzeItemRect(this, rects))
        return;

    // This case precedes the others, so a press 4 ms after the menu closed does nothing to the
    // item, while one 10 ms after it is handled as usual.
    if (m_nMenuClosedTime && platform::RunLoop::Now() - *m_nMenuClosedTime < kMenuDismissMs)
    {
        OnStopClickSequence();
    }
    else if (rects.m_rcExpand.Contains(point) || GetItemToggleExpandOnly(item))
    {
        // Stopping the sequence keeps the same press from counting as a click too. It clears
        // m_pClickItem, but item is a separate copy of the pointer and keeps its value.
        OnStopClickSequence();
        ExpandToggle(item, /*ensureVisible=*/true);
    }
    else if (rects.m_rcCheckbox.Contains(point))
    {
        OnStopClickSequence();
        const KXWndDeleteProbe probe(this);
        CheckToggle(item);
        if (probe.Survived())
            SetFocus();
    }
    else if (!KXKeyboard::GetKeyPressed(kKeyCommand) && !KXKeyboard::GetKeyPressed(kKeyShift) && GetItemClickable(item))
    {
        // Shows ahead of the click what it is about to act on. With command or shift down the
        // click toggles or extends the selection instead, so nothing is highlighted.
        DropSelect(item, /*add=*/false, /*ensureVisible=*/false);
    }
}

void KXReportCtrl::OnLButtonUp(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXReportCtrlDraw::OnLButtonUp(point);
    if (!probe.Survived())
        return;
    MouseUp();
    DropSelect(nullptr, /*add=*/false, /*ensureVisible=*/true);
}

void KXReportCtrl::OnStartClickSequence(KXPoint point, EMouseButtons button)
{
    // A pending layout would stop the sequence again.
    int column = kNoColumn;
    KXReportCtrlItem* item = HitTest(point, &column);
    KXReportCtrlDraw::OnStartClickSequence(point, button);
    m_pClickItem = item;
    m_nClickColumn = column;
    m_bClickItemWasSelected = item && item->GetFlag(ITEM_SELECTED);
}

void KXReportCtrl::OnStopClickSequence()
{
    KXReportCtrlDraw::OnStopClickSequence();
    m_pClickItem = nullptr;
    m_nClickColumn = kNoColumn;
    m_bClickItemWasSelected = false;
}

bool KXReportCtrl::GetContinueClickSequence(KXPoint point, EMouseButtons button, bool checkTime)
{
    // The hit test comes first, because a layout it sets off can stop the sequence and clear
    // m_pClickItem. Comparing the items keeps two quick clicks on different ones from forming a
    // double click.
    const KXReportCtrlItem* item = HitTest(point);
    return KXReportCtrlDraw::GetContinueClickSequence(point, button, checkTime) && item == m_pClickItem;
}

void KXReportCtrl::OnClick(KXPoint point, EMouseButtons button, int count)
{
    // The click may open a dialog, which needs the mouse.
    const bool hadCapture = GetHasCapture();
    ReleaseCapture();
    const KXWndDeleteProbe probe(this);
    KXReportCtrlDraw::OnClick(point, button, count);
    if (probe.Survived() && hadCapture)
        SetCapture();
}

void KXReportCtrl::OnLButtonClk(KXPoint point)
{
    KXReportCtrlItem* item = HitTest(point);
    KXReportCtrlItemRects rects;
    if (!GetItemClickable(item))
    {
        if (m_bAllowEmptySelection)
            SelectNone();
    }
    else if (item->AnalyzeItemRect(this, rects) && !rects.m_rcExpand.Contains(point))
    {
        ProcessClick(item, point);
    }
}

bool KXReportCtrl::ProcessClick(KXReportCtrlItem* item, KXPoint point)
{
    const CProbe probe(this);
    // Expansion is toggled before the selection changes, so this tests the selection from before
    // the click: a first click selects the item, and another one on it toggles it.
    if (item && item->GetFlag(ITEM_SELECTED))
        ExpandToggle(item, /*ensureVisible=*/false);
    if (!probe.Survived(item))
        return true;

    const bool command = KXKeyboard::GetKeyPressed(kKeyCommand);
    if (KXKeyboard::GetKeyPressed(kKeyShift))
    {
        SelectRange(item, /*add=*/command);
    }
    else if (command && (m_bAllowEmptySelection || !GetItemIsOnlySelection(item)))
    {
        // Not reached when the toggle would leave nothing selected and that is not allowed; the
        // item then goes on to the cases below.
        SelectToggle(item, /*add=*/true);
    }
    else if (GetItemShowMenuOnClick(item))
    {
        ClientToScreen(&point);
        ShowRightClickMenuOnPost(point);
    }
    else if (GetItemClickable(item))
    {
        Select(item);
    }
    return true;
}

void KXReportCtrl::OnLButtonDblClk(KXPoint point)
{
    ValidateItem(m_pClickItem);
    ProcessDoubleClick(m_pClickItem, point, /*fromKeyboard=*/false);
}

bool KXReportCtrl::ProcessDoubleClick(KXReportCtrlItem*, KXPoint, bool)
{
    FireEvent(EVENT_ITEM_ACTIVATED);
    return true;
}

void KXReportCtrl::OnMButtonDown(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXReportCtrlDraw::OnMButtonDown(point);
    if (probe.Survived())
        MouseDown(point);
    if (!probe.Survived() || m_nMiddleButtonAction != EMiddleButtonActions::AutoScroll || GetPagePerItem())
        return;

    // Yields the bit for a scrollbar that is required and has an area, and 0 otherwise, so that
    // scrolling is offered along the axes that have a bar.
    const auto axis = [this](bool horizontal, int bit) {
        const KXScrollbar* bar = GetRequiredScrollbar(horizontal);
        return bar && !bar->GetClientRect().IsEmpty() ? bit : 0;
    };
    CMiddleScrollHelper::Start(this, this, KXMousePoint(), kAutoScrollDivisor, kAutoScrollIntervalMs,
                               axis(/*horizontal=*/false, CMiddleScrollHelper::AXIS_VERTICAL) |
                                   axis(/*horizontal=*/true, CMiddleScrollHelper::AXIS_HORIZONTAL));
}

void KXReportCtrl::OnMButtonUp(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXReportCtrlDraw::OnMButtonUp(point);
    if (probe.Survived())
        MouseUp();
}

void KXReportCtrl::OnMButtonClk(KXPoint point)
{
    if (KXReportCtrlItem* item = HitTest(point))
        ProcessMiddleClick(item, point);
}

bool KXReportCtrl::ProcessMiddleClick(KXReportCtrlItem* item, KXPoint)
{
    if (m_nMiddleButtonAction == EMiddleButtonActions::Select)
        Select(item, /*add=*/false, SWITCH_ON, /*ensureVisible=*/true, SELECT_NOTIFY_MIDDLE_CLICK);
    return true;
}

void KXReportCtrl::OnRButtonDown(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXReportCtrlDraw::OnRButtonDown(point);
    if (probe.Survived())
        MouseDown(point);
    if (probe.Survived() && m_pClickItem)
        DropSelect(m_pClickItem, /*add=*/KXKeyboard::GetKeyPressed(kKeyShift), /*ensureVisible=*/true);
}

void KXReportCtrl::OnRButtonUp(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXReportCtrlDraw::OnRButtonUp(point);
    if (!probe.Survived())
        return;
    MouseUp();
    DropSelect(nullptr, /*add=*/false, /*ensureVisible=*/true);
}

void KXReportCtrl::OnMouseMove(KXPoint point)
{
    // Capturing during a drag keeps the moves coming once the pointer leaves the control.
    if (KXKeyboard::GetKeyPressed(kKeyLeftMouseButton))
        SetCapture();

    int column = kNoColumn;
    // Found afresh from the last point instead of being stored, so no pointer to an item that has
    // since been deleted is used.
    KXReportCtrlItem* previous = HitTest(m_ptLastMouseMove);
    KXReportCtrlItem* item = HitTest(point, &column);
    const bool responds = item && GetItemRespondsToMouseLocation(item, column, point);
    if (item != previous)
        RedrawItem(previous);
    // The flag still holds the answer of the previous move: when the pointer leaves a responsive
    // part but stays on the item, one more redraw removes the hover look.
    if (item != previous || responds || m_bHoverResponds)
        RedrawItem(item);
    m_bHoverResponds = responds;
    KXReportCtrlDraw::OnMouseMove(point);
}

void KXReportCtrl::OnMouseLeave()
{
    if (!m_bMenuShowing)
        DropSelect(nullptr, /*add=*/false, /*ensureVisible=*/true);
    Redraw();
    KXReportCtrlDraw::OnMouseLeave();
}

int KXReportCtrl::OnGetCursor(KXPoint point)
{
    KXReportCtrlItem* item = HitTest(point);
    const int cursor = item ? item->OnGetCursor(point) : kNoCursor;
    return cursor != kNoCursor ? cursor : KXReportCtrlDraw::OnGetCursor(point);
}

bool KXReportCtrl::MouseWheel(short delta)
{
    LayoutReportControl(/*force=*/false);
    KXScrollbar* bar = GetRequiredScrollbar(/*horizontal=*/false);
    if (!bar)
        bar = GetRequiredScrollbar(/*horizontal=*/true);

    const KXWndDeleteProbe probe(this);
    if (bar)
        bar->MouseWheel(delta);
    if (probe.Survived())
        UpdateScrollbars();
    // The bar may be gone by now, so the pointer is compared with null and not followed. True
    // means that there was a bar to take the wheel, even if it could not move further.
    return bar != nullptr;
}

void KXReportCtrl::OnMouseWheel(short delta, KXPoint point)
{
    if (m_bWheelLocked)
        return;
    if (KXKeyboard::GetKeyPressed(kKeyCommand) && KXKeyboard::GetKeyPressed(kKeyShift))
        return ThumbnailSize(delta);

    const KXWndDeleteProbe probe(this);
    if (!MouseWheel(delta))
        KXReportCtrlDraw::OnMouseWheel(delta, point);
    else if (probe.Survived())
        HideTooltip();
}

void KXReportCtrl::OnMouseHWheel(short delta, KXPoint point)
{
    LayoutReportControl(/*force=*/false);
    const KXWndDeleteProbe probe(this);
    // The bar expects the sign of a vertical wheel, as MouseWheel passes it, so the horizontal
    // delta is negated. Unlike in OnMouseWheel, the base class gets the event even after a bar has
    // handled it.
    if (KXScrollbar* bar = GetRequiredScrollbar(/*horizontal=*/true))
        bar->MouseWheel(-delta);
    if (!probe.Survived())
        return;
    UpdateScrollbars();
    KXReportCtrlDraw::OnMouseHWheel(delta, point);
}
