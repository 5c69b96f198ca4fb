#include "ui/controls/dialog/KXPopupWnd.h"

#include "core/app/COptionsHelper.h"
#include "core/app/CProcessInfo.h"
#include "core/services/IKXUI.h"
#include "core/services/Services.h"
#include "ui/window/KXMonitor.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr KXSize kFallbackSize(320, 180);
constexpr int kSmallestSide = 16;
constexpr unsigned kForegroundDelayMs = 20;
// Of the work area, for a window whose size the user may change.
constexpr int kLargestSharePercent = 90;
// Above the content of a window, for the title bar that the window manager puts there and tells of only once it is
// shown: a line of text as large as ours at this scale, and a margin of its own.
constexpr int kTitleTextRoom = 14;
constexpr int kTitleMarginRoom = 10;
// Beside and below, for the window manager's border.
constexpr int kBorderRoom = 4;

// In a stored placement: its coordinates were divided by the display's scale.
constexpr unsigned kPlacementUnscaled = 0x100;
// No display reaches further, so more can only come from a damaged record.
constexpr int64_t kLargestCoordinate = SHRT_MAX;

// The flags of WindowExists.
constexpr int kSearchAnyThread = 6;
constexpr int kSearchThisThread = 14;

int GetWholeScale()
{
    IKXUI* ui = GetKXUI();
    return ui ? std::max(static_cast<int>(std::lround(ui->GetDisplayScaler()->GetScale())), 1) : 1;
}

void ScaleCoordinates(WINDOWPLACEMENT& placement, int multiplier, int divisor)
{
    POINT &minimized = placement.ptMinPosition, &maximized = placement.ptMaxPosition;
    RECT& rect = placement.rcNormalPosition;
    for (int* value :
         {&minimized.x, &minimized.y, &maximized.x, &maximized.y, &rect.left, &rect.top, &rect.right, &rect.bottom})
        *value = static_cast<int>(
            std::clamp(int64_t{*value} * multiplier / divisor, -kLargestCoordinate, kLargestCoordinate));
}

bool IsTiny(const KXRect& rect)
{
    return std::min(rect.Width(), rect.Height()) < KXUIGlobals::GetScaled(kSmallestSide);
}

bool IsOnAScreen(const KXRect& rect)
{
    return KXMonitor().SetMonitorFromPoint(rect.CenterPoint());
}

KXWndPtr FindApplicationWindow(bool anyThread)
{
    if (const KXWndPtr focus = KXWnd::GetFocus(/*onlyIfActive=*/false); focus.IsWindow())
    {
        const KXWndPtr container = focus->GetContainer();
        return container.IsWindow() ? container : focus;
    }
    const KXWndPtr mainWindow = reinterpret_cast<NSWindow*>(GetProcessInfo()->GetOwnerProcessHwnd());
    if (mainWindow && mainWindow->GetInCurrentThread())
        return mainWindow;
    return KXWndTools::WindowExists(nullptr, nullptr, WINDOWEXISTS_DEFAULT, {},
                                    anyThread ? kSearchAnyThread : kSearchThisThread, nullptr);
}

} // namespace

KXWndPtr KXPopupWnd::GetPopupOwner(KXWndPtr window, bool desktopIfNone, bool anyThread)
{
    if (!window)
        window = FindApplicationWindow(anyThread);
    if (window && !anyThread && !window->GetInCurrentThread())
        window.Delete();
    while (window && window->IsChild())
        window = window->GetParent();
    if (!window)
        return desktopIfNone ? GetDesktopWindow() : KXWndPtr();

    const KXWndPtr popup = window->GetLastActivePopup();
    return popup.IsWindow() && !popup->IsWindowClass("KXMenuWnd", /*includeParents=*/false) ? popup : window;
}

KXRect KXPopupWnd::GetValidatedWindowRectangle(KXRect rect)
{
    KXMonitor monitor;
    if (!IsOnAScreen(rect))
        return monitor.GetMonitorRect(/*workArea=*/false).Centered(rect.Size());

    KXRect screens;
    for (int index = 0; monitor.SetMonitorFromIndex(index); ++index)
        screens.Unite(monitor.GetMonitorRect(/*workArea=*/false));
    rect.OffsetRectIntoBounds(screens, /*wholly=*/true);
    return rect;
}

// A window that fits on the work area with its frame is whole on it, title bar and all. One that does not keeps on it
// the right edge, by which its buttons are, and the title bar above its top, by which it can be moved.
KXRect KXPopupWnd::GetPopupCenteredRectangle(KXSize size, pthread_t, KXWndPtr parent, KXWndPtr over, int monitor)
{
    KXRect area = KXWindowRect(over ? over : parent);
    if (area.IsEmpty())
        area = KXMonitor(monitor).GetMonitorRect(/*workArea=*/true);
    KXRect rect = GetValidatedWindowRectangle(CLayoutHelper(area).LayoutCenter(size.cx, size.cy));

    KXMonitor shownOn;
    shownOn.SetMonitorFromRect(rect);
    const KXRect work = shownOn.GetMonitorRect(/*workArea=*/true);
    if (const int spare = work.Width() - rect.Width(); spare < 0)
        rect.Offset(work.right - rect.right, 0);
    else
    {
        const int border = std::min(kBorderRoom, spare / 2);
        rect.Offset(std::clamp(rect.left, work.left + border, work.right - border - rect.Width()) - rect.left, 0);
    }

    const int titleBar = KXUIGlobals::GetScaled(kTitleTextRoom) + kTitleMarginRoom;
    if (rect.Height() + titleBar + kBorderRoom > work.Height())
        rect.Offset(0, work.top + titleBar - rect.top);
    else
        rect.Offset(0, std::clamp(rect.top, work.top + titleBar, work.bottom - kBorderRoom - rect.Height()) - rect.top);
    return rect;
}

KXRect KXPopupWnd::GetCenteredOverOwner(KXSize size) const
{
    return GetPopupCenteredRectangle(size, GetThreadId(), GetParent(), {}, KXMonitor::kMainMonitor);
}

void KXPopupWnd::CenterWindow()
{
    SetWindowPos(GetCenteredOverOwner(GetWindowRect().Size()), SWP_SHOWWINDOW);
}

// A side that the user may resize keeps within the work area, with room for the frame of the window manager.
KXSize KXPopupWnd::FitToWorkArea(KXSize size) const
{
    KXMonitor monitor;
    monitor.SetMonitorFromRect(KXWindowRect(GetParent()));
    const KXRect work = monitor.GetMonitorRect(/*workArea=*/true);
    const int sizable = GetPopupSizable();
    if (sizable == SIZABLE_BOTH || sizable == SIZABLE_FIXED_HEIGHT)
        size.cx = std::min(size.cx, work.Width() * kLargestSharePercent / 100);
    if (sizable == SIZABLE_BOTH || sizable == SIZABLE_FIXED_WIDTH)
        size.cy = std::min(size.cy, work.Height() * kLargestSharePercent / 100);
    return size;
}

bool KXPopupWnd::EnsureOnScreen(KXSize size, KXRect rect)
{
    if (!GetMinimized() && (IsTiny(rect) || !IsOnAScreen(rect)))
        SetWindowPos(GetCenteredOverOwner(size), SWP_SHOWWINDOW);
    return true;
}

bool KXPopupWnd::ShowPopup(KXSize size)
{
    if (size == KXSize())
        size = GetIdealSize(nullptr);
    if (size.IsEmpty())
        size = KXUIGlobals::GetScaled(kFallbackSize);
    size = FitToWorkArea(size);

    const bool shown = IsWindow();
    const bool restored = shown && RestorePlacement(size);
    if (shown && !restored)
        SetWindowPos(GetCenteredOverOwner(size), 0);
    if (const KXRect rect = GetWindowRect(); rect.Size() != size)
    {
        std::fprintf(stderr, "Popup rect created (window rect was bad): coords x,y,x1,y1 %d,%d,%d,%d\n", rect.left,
                     rect.top, rect.right, rect.bottom);
        SetWindowPos(KXRect(size), SWP_NOMOVE | SWP_NOACTIVATE);
    }

    m_bCreating = false;
    if (!shown)
        return true;
    const KXWndDeleteProbe probe(this);
    Layout();
    if (probe.Survived())
        ShowWindowAdvanced(restored ? SW_SHOW : GetDefaultShowWindowStyle());
    if (probe.Survived())
        SetTimer(TIMER_POPUP_FOREGROUND, kForegroundDelayMs);
    return true;
}

// False when there is none to use. Otherwise `size` becomes the size that the window was given.
bool KXPopupWnd::RestorePlacement(KXSize& size)
{
    const KXString name = GetWindowPlacementSettingName();
    WINDOWPLACEMENT placement{};
    int bytes = sizeof(placement);
    if (name.IsEmpty() || !COptionsHelper(GetWindowPlacementSettingPath()).Get(name, &placement, bytes))
        return false;
    ScaleCoordinates(placement, placement.flags & kPlacementUnscaled ? GetWholeScale() : 1, 1);

    const KXRect stored = placement.rcNormalPosition;
    if (GetWindowPlacementLoadSize() && GetPopupSizable() != SIZABLE_NO)
    {
        if (IsTiny(stored))
            return false;
        size = stored.Size();
    }
    placement.rcNormalPosition = KXRect(stored.TopLeft(), size);
    placement.showCmd = SW_HIDE;
    SetWindowPlacement(&placement);
    return EnsureOnScreen(size, placement.rcNormalPosition);
}

void KXPopupWnd::SavePlacement()
{
    const KXString name = GetWindowPlacementSettingName();
    WINDOWPLACEMENT placement{};
    if (!IsWindow() || GetMinimized() || name.IsEmpty() || !GetWindowPlacement(&placement))
        return;
    ScaleCoordinates(placement, 1, GetWholeScale());
    placement.flags |= kPlacementUnscaled;
    COptionsHelper(GetWindowPlacementSettingPath()).Set(name, &placement, static_cast<int>(sizeof(placement)));
}
