#include "ui/window/KXCoreWnd.h"

#include "platform/RunLoop.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>
#include <cmath>

using platform::RunLoop;

namespace
{
constexpr unsigned kLeavePollMs = 50;

constexpr int kClickDistance = 8;
// Measured in whole milliseconds of the run loop's clock, which follows the monotonic clock as the tick count does and
// lets a test step past the interval without sleeping.
constexpr int kClickIntervalMs = 500;

constexpr int kHoverMenuDelayMs = 200;
constexpr int kAtOnceMs = 1;
constexpr unsigned kHoverMenuPollMs = 100;
constexpr int kHoverMenuGraceMs = 750;

void RememberPressPoint()
{
    KXUIGlobals::Get()->m_ptLastPress = KXMousePoint();
}
} // namespace

void KXCoreWnd::OnTimer(unsigned id)
{
    switch (id)
    {
    case TIMER_MOUSE_LEAVE:
        CheckMouseLeave();
        break;
    case TIMER_SHOW_HOVER_MENU:
        ShowAutoKillMenuItem();
        break;
    case TIMER_HIDE_HOVER_MENU:
        HideAutoKillMenuItem(/*force=*/false);
        break;
    default:
        DefaultEventHandler();
    }
}

void KXCoreWnd::OnMouseMoveInternal(KXPoint point)
{
    if (point != m_ptLastMouseMove)
    {
        const KXWndDeleteProbe probe(this);
        OnMouseMove(point);
        if (!probe.Survived())
            return;
        m_ptLastMouseMove = point;
    }
    DefaultEventHandler();
}

void KXCoreWnd::OnMouseMove(KXPoint point)
{
    if (!m_bMouseInside)
    {
        m_bMouseInside = true;
        const KXWndDeleteProbe probe(this);
        OnMouseEnter();
        if (!probe.Survived())
            return;
        SetTimer(TIMER_MOUSE_LEAVE, kLeavePollMs);
    }

    void* item = GetShowAutoKillMenuItem(point);
    if (!item)
        return;
    ClientToScreen(&point);
    if (point != KXUIGlobals::Get()->m_ptLastPress)
        ShowAutoKillMenu(item, kHoverMenuDelayMs);
}

void KXCoreWnd::CheckMouseLeave()
{
    if (GetHasCapture() || GetWindowRect().Contains(KXMousePoint()))
        return;
    m_bMouseInside = false;
    m_ptLastMouseMove = kNoMouseMove;
    const KXWndDeleteProbe probe(this);
    OnMouseLeave();
    if (probe.Survived())
        KillTimer(TIMER_MOUSE_LEAVE);
}

void KXCoreWnd::OnLButtonDown(KXPoint point)
{
    if (m_bControlClickIsContextMenu && KXKeyboard::GetKeyPressed(kKeyControl))
    {
        RequestContextMenu(point);
        return;
    }

    DefaultEventHandler();
    void* item = GetShowAutoKillMenuItem(point);
    if (item && !m_pShownHoverItem)
    {
        ShowAutoKillMenu(item, kAtOnceMs);
    }
    else
    {
        if (!HideAutoKillMenuItem(/*force=*/false))
            return;
        RememberPressPoint();
    }
    ProcessClickHandlingInternal(point, EMouseButtons::Left, /*down=*/true);
}

void KXCoreWnd::RequestContextMenu(KXPoint point)
{
    OnStartClickSequence(point, EMouseButtons::Left);
    ClientToScreen(&point);
    const KXWndDeleteProbe probe(this);
    OnContextMenu(this, point);
    if (probe.Survived())
        OnStopClickSequence();
}

void KXCoreWnd::OnLButtonUp(KXPoint point)
{
    ProcessButton(point, EMouseButtons::Left, /*down=*/false);
}

void KXCoreWnd::OnMButtonDown(KXPoint point)
{
    ProcessButton(point, EMouseButtons::Middle, /*down=*/true);
}

void KXCoreWnd::OnMButtonUp(KXPoint point)
{
    ProcessButton(point, EMouseButtons::Middle, /*down=*/false);
}

void KXCoreWnd::OnRButtonDown(KXPoint point)
{
    ProcessButton(point, EMouseButtons::Right, /*down=*/true);
}

void KXCoreWnd::OnRButtonUp(KXPoint point)
{
    ProcessButton(point, EMouseButtons::Right, /*down=*/false);
}

void KXCoreWnd::ProcessButton(KXPoint point, EMouseButtons button, bool down)
{
    DefaultEventHandler();
    ProcessClickHandlingInternal(point, button, down);
}

void KXCoreWnd::ProcessClickHandlingInternal(KXPoint point, EMouseButtons button, bool down)
{
    const bool continues = GetContinueClickSequence(point, button, /*checkTime=*/down);
    if (down && continues)
        ++m_nClickCount;
    else if (down)
        OnStartClickSequence(point, button);
    else if (continues)
        OnClick(point, button, m_nClickCount);
    else
        OnStopClickSequence();
}

void KXCoreWnd::OnStartClickSequence(KXPoint point, EMouseButtons button)
{
    m_nClickCount = 1;
    m_nClickButton = button;
    m_ptClickStart = point;
}

void KXCoreWnd::OnStopClickSequence()
{
    m_nClickCount = 0;
    m_nClickButton = EMouseButtons::None;
}

bool KXCoreWnd::GetContinueClickSequence(KXPoint point, EMouseButtons button, bool checkTime)
{
    if (m_nClickCount < 1 || button != m_nClickButton)
        return false;
    const KXPoint distance = point - m_ptClickStart;
    if (std::hypot(distance.x, distance.y) > KXUIGlobals::GetScaled(kClickDistance))
        return false;
    return !checkTime || RunLoop::Now() - m_nLastClickTime <= kClickIntervalMs;
}

void KXCoreWnd::OnClick(KXPoint point, EMouseButtons button, int count)
{
    const KXWndDeleteProbe probe(this);
    if (button == EMouseButtons::Left && count == 1)
        OnLButtonClk(point);
    else if (button == EMouseButtons::Left && count == 2)
        OnLButtonDblClk(point);
    else if (button == EMouseButtons::Left && count == 3)
        OnLButtonTplClk(point);
    else if (button == EMouseButtons::Middle && count == 1)
        OnMButtonClk(point);
    else if (button == EMouseButtons::Right && count == 1)
        OnRButtonClk(point);

    if (!probe.Survived())
        return;
    m_ptLastClick = point;
    m_nLastClickTime = RunLoop::Now();
}

bool KXCoreWnd::ShowAutoKillMenu(void* item, int delayMs)
{
    if (!HideAutoKillMenuItem(/*force=*/false) || !item || item == m_pShownHoverItem)
        return true;
    m_pPendingHoverItem = item;
    // A timer of 0 ms would never fire.
    SetTimer(TIMER_SHOW_HOVER_MENU, m_pShownHoverItem ? kAtOnceMs : std::max(delayMs, kAtOnceMs));
    return true;
}

bool KXCoreWnd::ShowAutoKillMenuItem()
{
    KillTimer(TIMER_SHOW_HOVER_MENU);
    if (m_pShownHoverItem)
    {
        if (HideAutoKillMenuItem(/*force=*/true))
            SetTimer(TIMER_SHOW_HOVER_MENU, kAtOnceMs);
        return false;
    }

    if (!m_pPendingHoverItem || m_pPendingHoverItem != GetShowAutoKillMenuItem(KXMousePoint(this)) ||
        !KXWndTools::GetWindowPerformMouseTracking(this, KXMousePoint(), /*ignoreApplicationFocus=*/false))
        return true;

    m_pShownHoverItem = m_pPendingHoverItem;
    m_nHoverMenuTime = RunLoop::Now();
    SetTimer(TIMER_HIDE_HOVER_MENU, kHoverMenuPollMs);

    const KXWndDeleteProbe probe(this);
    OnShowAutoKillMenu(m_pShownHoverItem);
    // Keeps the menu from opening again before the pointer has moved.
    RememberPressPoint();
    if (probe.Survived())
    {
        m_pShownHoverItem = nullptr;
        m_nHoverMenuTime = 0;
        // The menu has closed, so its poll would have nothing left to watch.
        KillTimer(TIMER_HIDE_HOVER_MENU);
    }
    return true;
}

bool KXCoreWnd::GetPointerLeftHoverMenu()
{
    if (GetShowAutoKillMenuItem(KXMousePoint(this)) == m_pShownHoverItem)
        return false;
    const KXWndPtr under = KXWndTools::WindowFromPoint(KXMousePoint());
    const bool overMenu = under && under->IsWindowClass("KXMenuWnd", /*includeParents=*/true);
    return !overMenu && !KXKeyboard::GetKeyPressed(kKeyLeftMouseButton);
}

bool KXCoreWnd::HideAutoKillMenuItem(bool force)
{
    if (!force && !m_pShownHoverItem)
        return true;

    const bool menuExists = KXWndTools::FindWindow(kMenuWindowClass, nullptr) != nullptr;
    if (menuExists && !force)
    {
        if (!GetPointerLeftHoverMenu())
            m_nHoverMenuTime = RunLoop::Now();
        if (RunLoop::Now() - m_nHoverMenuTime <= kHoverMenuGraceMs)
            return true;
    }

    if (menuExists)
    {
        // A menu closes when it loses the focus.
        const KXWndDeleteProbe probe(this);
        SetFocus();
        if (!probe.Survived())
            return false;
    }
    KillTimer(TIMER_HIDE_HOVER_MENU);
    KillTimer(TIMER_SHOW_HOVER_MENU);
    return true;
}
