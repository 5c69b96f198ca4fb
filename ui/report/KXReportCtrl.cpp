/*
 * Handles the window side of a report control: scrollbars, rebuilding, selection commands, focus,
 * timers and the context menu. The base classes call back here through overrides such as
 * UpdateScrollbars and UpdateAfterSelectionChanged. Scrolling runs in a circle: the view gives the
 * bars their range and position, and a bar's scroll event sets the offset of the view. The context
 * menu and late selection events are put off with short timers that end in OnTimer. Outside code
 * can destroy the control during several of these calls, so a KXWndDeleteProbe is set up first and
 * asked before members are touched again.
 */
#include "ui/report/KXReportCtrl.h"

#include "core/app/COptionsHelper.h"
#include "core/services/Services.h"
#include "platform/RunLoop.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>

namespace
{

constexpr int kHorizontalLineStep = 10;
// Sets the vertical line step as a share of the view: a view 640 high scrolls by 40, and one lower
// than 16 by the minimum of 1.
constexpr int kLinesPerPage = 16;
constexpr int kBorderHeight = 2;

constexpr KXPoint kFromKeyboard(-1, -1);
// What some senders give for it.
constexpr KXPoint kFromKeyboardUnsigned(1, 1);
constexpr int kKeyboardPointInset = 4;

constexpr wchar_t kTooltipWindowClass[] = L"Orvane Tooltip Class";

} // namespace

KXReportCtrl::KXReportCtrl() : m_Scrollbars(GetKXSkinning(/*create=*/false))
{
    KXCoreWnd::SetSpecialLeftButtonDown();
}

bool KXReportCtrl::Create(const KXWndPtr& parent, KXRect rect)
{
    if (!KXControlWnd::Create(parent))
        return false;
    SetTabStop(true);
    if (!rect.IsEmpty())
        SetWindowPos(rect, 0);
    return true;
}

// The callbacks can be added only once CreateScrollbars has made the bars. If that fails the
// control goes on without them, which is why other methods test the bar pointers before use.
void KXReportCtrl::OnInitialize()
{
    KXReportCtrlDraw::OnInitialize();
    if (!m_Scrollbars.CreateScrollbars(this))
        return;

    KXScrollbar& vertical = *m_Scrollbars.GetVertical();
    KXScrollbar& horizontal = *m_Scrollbars.GetHorizontal();
    vertical.AddCallbackControlEvent(this, EVENT_SCROLL, &KXReportCtrl::OnScrollbarChangeVertical);
    horizontal.AddCallbackControlEvent(this, EVENT_SCROLL, &KXReportCtrl::OnScrollbarChangeHorizontal);
    if (COptionsHelper(L"Properties").Get(L"List Enlarge Scrollbars", 0) != 0)
    {
        vertical.SetEnlargeShift(1);
        horizontal.SetEnlargeShift(1);
    }
}

void KXReportCtrl::OnTerminate()
{
    // The items go while the base is still initialized, because DeleteAllItems also closes the
    // context menu and any in-place edit.
    DeleteAllItems();
    StopAnimatedScrollLoop();
    KXReportCtrlDraw::OnTerminate();
}

void KXReportCtrl::OnLayout(CLayoutHelper& layout)
{
    KXReportCtrlDraw::OnLayout(layout);
    AppendDataChangeFlag(REPORT_CHANGE_DATA | REPORT_CHANGE_SIZE);
}

void KXReportCtrl::OnShowWindow(bool show, unsigned status)
{
    // A press before hiding must not pair up with one after showing again and count as a double
    // click.
    if (!show)
        OnStopClickSequence();
    KXReportCtrlDraw::OnShowWindow(show, status);
}

KXSize KXReportCtrl::GetIdealSize(KXWndIdealSizeInfo*)
{
    KXSize size = GetIdealDataSize(/*withFrame=*/false);
    // Only the height grows here: a data height of 100 with a scaled border of 2 and margins of 3
    // and 5 gives 110.
    size.cy += (GetBorder() ? KXUIGlobals::GetScaled(kBorderHeight) : 0) + GetMargins().top + GetMargins().bottom;
    return size;
}

long long KXReportCtrl::OnGetFont()
{
    return reinterpret_cast<intptr_t>(GetFont());
}

// Runs the three steps in order and asks the probe before each later one, since deleting items or
// BuildInternal may destroy the control. The result is true even then, so a caller that goes on
// using the control needs a probe of its own.
bool KXReportCtrl::Build()
{
    const KXWndDeleteProbe probe(this);
    BeginBuild(/*deleteItems=*/true);
    if (!probe.GetDeleted())
        BuildInternal();
    if (!probe.GetDeleted())
        FinishBuild();
    return true;
}

bool KXReportCtrl::BeginBuild(bool deleteItems)
{
    m_bBuilding = true;
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    // The state has to be saved before the items are deleted, as it describes them. FinishBuild
    // puts it back and ends the building state, so each BeginBuild needs its FinishBuild.
    SaveState(m_arySavedViewState, /*expanded=*/true);
    if (deleteItems)
        DeleteAllItems();
    return true;
}

bool KXReportCtrl::FinishBuild()
{
    // Moved into a local because the calls below may destroy the control, and the member with it.
    const KXStringArray state = std::move(m_arySavedViewState);
    const KXWndDeleteProbe probe(this);
    // Expansion comes back first and the scroll position last: the scroll range depends on which
    // branches are open and on what CustomFinishBuild does to the items.
    LoadState(state, /*expanded=*/true, /*loadExpansion=*/true, /*loadScroll=*/false);
    if (!probe.GetDeleted())
        CustomFinishBuild();
    if (!probe.GetDeleted())
        LoadState(state, /*expanded=*/true, /*loadExpansion=*/false, /*loadScroll=*/true);
    if (!probe.GetDeleted())
        m_bBuilding = false;
    return true;
}

KXReportCtrlItem* KXReportCtrl::InsertItem(const KXString& text, KXReportCtrlItem* parent, int image, int data,
                                           KXReportCtrlItem* after)
{
    return CreateItem(parent, text, image, data, after);
}

// With A and B selected, a drop target C gives {C}, while a drop target B leaves {A, B}, since B
// already belongs to the selection.
bool KXReportCtrl::GetSelection(KXReportCtrlItemArray& items, bool useDropSelect)
{
    GetSelectedItems(items);
    if (useDropSelect && GetDropSelect() && !GetDropSelect()->GetFlag(ITEM_SELECTED))
        items = {GetDropSelect()};
    return !items.IsEmpty();
}

long long KXReportCtrl::VQCommand(long long command, long long)
{
    switch (command)
    {
    case VQ_COMMAND_SELECT_ALL:
        // False tells the sender that the command was not carried out, as a control with single
        // selection cannot select everything.
        if (GetSingleSelection())
            return false;
        SelectAll();
        return true;
    case VQ_COMMAND_SELECT_INVERT:
        SelectToggleAll();
        return true;
    case VQ_COMMAND_SELECT_NONE:
        SelectNone();
        return true;
    case VQ_COMMAND_SKIN_CHANGED:
        LoadSkinAndColorInfo();
        Redraw();
        return true;
    case -VQ_COMMAND_SELECT_ALL:
    case -VQ_COMMAND_SELECT_INVERT:
    case -VQ_COMMAND_SELECT_NONE:
        return true;
    default:
        return false;
    }
}

KXScrollbar* KXReportCtrl::GetRequiredScrollbar(bool horizontal) const
{
    KXScrollbar* bar = (horizontal ? m_Scrollbars.GetHorizontal() : m_Scrollbars.GetVertical()).Get();
    return bar && bar->GetRequired() ? bar : nullptr;
}

// Gives the thickness of the bars whether or not they are needed at present; a bar that was not
// created counts as 0.
bool KXReportCtrl::GetScrollbarSizes(int& verticalWidth, int& horizontalHeight)
{
    verticalWidth = m_Scrollbars.GetVertical() ? m_Scrollbars.GetVertical()->GetSize() : 0;
    horizontalHeight = m_Scrollbars.GetHorizontal() ? m_Scrollbars.GetHorizontal()->GetSize() : 0;
    return true;
}

bool KXReportCtrl::GetScrollbarVerticalRequired(KXRect items)
{
    return m_Scrollbars.GetVertical() && m_Scrollbars.GetVertical()->GetRequired(&items);
}

bool KXReportCtrl::GetScrollbarHorizontalRequired(KXRect items)
{
    return m_Scrollbars.GetHorizontal() && m_Scrollbars.GetHorizontal()->GetRequired(&items);
}

// Hands the bars the scroll destination and not the offset of the moment, so during an animated
// scroll they already stand where the view will come to rest.
bool KXReportCtrl::UpdateScrollbars()
{
    const KXSize view = GetItemsRect().Size();
    m_Scrollbars.UpdateScrollbars(this, m_DrawInfo.m_nHorizontalScrollbarMode, GetMaximumScrollX(),
                                  GetScrollDestinationX(), view.cx, kHorizontalLineStep,
                                  m_DrawInfo.m_nVerticalScrollbarMode, GetMaximumScrollY(), GetScrollDestinationY(),
                                  view.cy, std::max(view.cy / kLinesPerPage, 1), GetPagePerItem());
    return true;
}

bool KXReportCtrl::PositionScrollbars(KXRect vertical, KXRect horizontal, KXRect corner)
{
    KXScrollbarCustomControlHelper::PositionScrollbarWindow(m_Scrollbars.GetVertical(), vertical);
    KXScrollbarCustomControlHelper::PositionScrollbarWindow(m_Scrollbars.GetHorizontal(), horizontal);
    KXScrollbarCustomControlHelper::PositionScrollbarWindow(m_Scrollbars.GetStump(), corner);
    return true;
}

void KXReportCtrl::OnScrollbarChangeVertical()
{
    // SetScroll may end in code that destroys the control, so the immediate repaint depends on the
    // probe. kKeepScroll leaves the other axis as it is.
    const KXWndDeleteProbe probe(this);
    SetScroll(kKeepScroll, m_Scrollbars.GetVertical()->GetPosition(), /*animate=*/true);
    if (probe.Survived())
        UpdateWindow();
}

void KXReportCtrl::OnScrollbarChangeHorizontal()
{
    const KXWndDeleteProbe probe(this);
    SetScroll(m_Scrollbars.GetHorizontal()->GetPosition(), kKeepScroll, /*animate=*/true);
    if (probe.Survived())
        UpdateWindow();
}

// Lays out first so that the bar has its current range, then moves only the bar. The view follows
// through OnScrollbarChangeVertical, which is tied to the bar's scroll event.
void KXReportCtrl::OnScrollY(int delta)
{
    LayoutReportControl(/*force=*/false);
    if (KXScrollbar* bar = m_Scrollbars.GetVertical().Get())
        bar->SetPosition(bar->GetPosition() + delta, /*redraw=*/true);
}

void KXReportCtrl::OnScrollX(int delta)
{
    LayoutReportControl(/*force=*/false);
    if (KXScrollbar* bar = m_Scrollbars.GetHorizontal().Get())
        bar->SetPosition(bar->GetPosition() + delta, /*redraw=*/true);
}

bool KXReportCtrl::UpdateAfterLayout()
{
    // The item may have moved away from under the pointer. A layout that leaves it there, as its own expansion by the
    // first click does, lets the next press make a double click: stopped by every layout, a double click on a branch
    // would toggle it twice and never open it.
    const bool stays = m_pClickItem && GetContainsItem(m_pClickItem) &&
                       m_pClickItem->GetRect().Moved(GetDataToClientOffset()).Contains(m_ptClickStart);
    if (!stays)
        OnStopClickSequence();
    return KXReportCtrlDraw::UpdateAfterLayout();
}

bool KXReportCtrl::UpdateAfterDataChange()
{
    if (GetShowCheckboxes() && (GetDataChangeFlags() & REPORT_CHANGE_CHECK))
        UpdateChecks();
    return KXReportCtrlDraw::UpdateAfterDataChange();
}

bool KXReportCtrl::UpdateAfterKeyboardNavigate()
{
    UpdateWindow();
    return true;
}

bool KXReportCtrl::UpdateAfterSelectionChanged()
{
    // When the owner may not be notified now, the event is put off to the timer, and OnTimer fires
    // it from there.
    if (GetMayNotifyOwner())
        FireEvent(EVENT_SELECTION_CHANGED);
    else
        SetTimer(TIMER_REPORT_LATE_SELECTION_EVENT, 1);
    return true;
}

bool KXReportCtrl::GetSelectOnCheck()
{
    // Holding Command lets the user change a checkbox without changing the selection.
    return KXReportCtrlDraw::GetSelectOnCheck() && !KXKeyboard::GetKeyPressed(kKeyCommand);
}

void KXReportCtrl::ItemDeleting(KXReportCtrlItem* item)
{
    // Cleared before the base is called, which returns early while all items are being deleted.
    // The pointer would otherwise outlive its item, and UpdateAfterLayout and OnContextMenu still
    // use it.
    if (item == m_pClickItem)
        m_pClickItem = nullptr;
    KXReportCtrlDraw::ItemDeleting(item);
}

void KXReportCtrl::OnSetFocus(const KXWndPtr&)
{
    // The selection of a tree shows whether it has the focus.
    Redraw();
    // While a mouse button is down the press itself decides what gets selected, so the first item
    // is chosen only when the focus came in another way. The view is not scrolled to it.
    if (GetSelectFirstItemOnFocusIfNoneSelected() && !m_bMouseButtonDown && GetSelectionCount() == 0)
        Select(GetNextSelectableItem(nullptr, /*includeItself=*/true), /*add=*/false, SWITCH_ON,
               /*ensureVisible=*/false);
}

void KXReportCtrl::OnKillFocus(const KXWndPtr& next)
{
    Redraw();
    KXString className;
    KXWndTools::StringFromWindowClass(className, next.GetHwnd());
    // Focus that goes to a child window or to a tooltip does not count as leaving the control. The
    // notification comes last because its event may destroy the control.
    if (!IsWindowChild(next) && !className.IsEqualNoCase(kTooltipWindowClass))
        OnKillFocusToNonChildWindow();
}

bool KXReportCtrl::OnContextMenu(const KXWndPtr& window, KXPoint screenPoint)
{
    // The search box of the find bar has a menu of its own.
    const KXWndDeleteProbe probe(this);
    if (KXReportCtrlDraw::OnContextMenu(window, screenPoint) || !probe.Survived())
        return true;
    // Without a last clicked item the request counts as one for the background, which needs the
    // hook's consent.
    if (GetIsDragging() || (!m_pClickItem && !GetShowRightClickMenuOnBackground()))
        return false;
    if (ProcessContextMenu())
        return true;
    // Both keyboard markers are brought to one value, the only one ShowRightClickMenuOnPost tests
    // for.
    if (screenPoint == kFromKeyboardUnsigned)
        screenPoint = kFromKeyboard;
    ShowRightClickMenuOnPost(screenPoint);
    return true;
}

// Only notes the place; the menu opens from the timer, after the current message has been dealt
// with. The point is kept relative to the client area: with the client origin at (100, 200),
// screen point (130, 250) is stored as (30, 50). The caller's point is changed when it was the
// keyboard marker.
void KXReportCtrl::ShowRightClickMenuOnPost(KXPoint& screenPoint)
{
    if (screenPoint == kFromKeyboard)
        screenPoint = GetKeyboardActionScreenPoint(nullptr);
    m_ptMenu = screenPoint - GetClientToScreenOffset();
    SetTimer(TIMER_REPORT_CONTEXT_MENU, 1);
}

// A null item means the first selected one. An item whose rectangle has left 20, top 40 and bottom
// 60 gives client point (24, 50), which is then moved to screen coordinates. Without a rectangle
// the mouse position is used.
KXPoint KXReportCtrl::GetKeyboardActionScreenPoint(KXReportCtrlItem* item)
{
    const KXRect rect = GetItemRect(item ? item : GetFirstSelectedItem());
    if (rect.IsEmpty())
        return KXMousePoint();
    return KXPoint(rect.left + kKeyboardPointInset, rect.CenterPoint().y) + GetClientToScreenOffset();
}

void KXReportCtrl::OnShowRightClickMenu()
{
    KXReportCtrlItem* item = HitTest(m_ptMenu);
    // An item that refuses the menu ends the request; it does not fall back to the background
    // menu, which is for points where no item was hit.
    if (!GetShowRightClickMenuOnItem(item) && (item || !GetShowRightClickMenuOnBackground()))
        return;

    const KXWndDeleteProbe probe(this);
    SetFocus();
    // Taking the focus can run code that deletes the item, so it is validated before use. Marking
    // it as drop target lets GetSelection return it alone when it lies outside the selection,
    // without changing the selection itself.
    if (probe.Survived() && ValidateItem(item))
        DropSelect(item, /*add=*/false, /*ensureVisible=*/true);
    if (!probe.Survived())
        return;
    Redraw();

    KXReportCtrlItemArray items;
    GetSelection(items, /*useDropSelect=*/true);
    // Set before the menu opens because KillRightClickMenu acts only while this is true, and the
    // items may change while the menu is up.
    m_bMenuShowing = true;
    m_nMenuItemIndex = ValidateItem(item) ? GetItemIndex(item) : -1;
    ShowRightClickMenu(items, m_ptMenu + GetClientToScreenOffset());
    if (!probe.Survived())
        return;

    // Reached only if the control outlived the menu. Removing the drop mark makes GetSelection
    // report the real selection again.
    m_bMenuShowing = false;
    m_nMenuItemIndex = -1;
    m_nMenuClosedTime = platform::RunLoop::Now();
    DropSelect(nullptr, /*add=*/false, /*ensureVisible=*/true);
    Redraw();
}

bool KXReportCtrl::KillRightClickMenu()
{
    // A menu closes when it loses the focus.
    if (m_bMenuShowing)
        SetFocus();
    return true;
}

// The three timers handled here fire once. Each is killed before its work is done, because the
// menu or the event may destroy the control, and a timer left running could fire again while the
// menu is open.
void KXReportCtrl::OnTimer(unsigned id)
{
    switch (id)
    {
    case TIMER_REPORT_TYPED_NAVIGATION:
        KillTimer(id);
        m_strTyped.Empty();
        break;
    case TIMER_REPORT_CONTEXT_MENU:
        KillTimer(id);
        OnShowRightClickMenu();
        break;
    case TIMER_REPORT_LATE_SELECTION_EVENT:
        KillTimer(id);
        FireEvent(EVENT_SELECTION_CHANGED);
        break;
    default:
        KXReportCtrlDraw::OnTimer(id);
    }
}
