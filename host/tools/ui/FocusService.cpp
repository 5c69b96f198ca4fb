/*
 * Holds the one focused window and tells windows when it changes. SetFocus stores the window,
 * makes its native host key and then notifies; FollowKeyWindow does the same from the other side,
 * when the key window has changed first. Notify compares the present focus with the windows that
 * were last told, so it can be called at any time.
 */
#include "host/tools/ui/FocusService.h"

#include "platform/Application.h"
#include "platform/Window.h"
#include "ui/window/KXWnd.h"
#include "ui/window/KXWndTools.h"

#include <utility>

using platform::Application;

namespace
{

NSWindow* GetHostHandle(const KXWndPtr& window)
{
    return KXWnd::GetHostFromWindow(window).GetHwnd();
}

KXWndPtr GetContainer(const KXWndPtr& window)
{
    return window.IsWindow() ? window->GetContainer() : KXWndPtr();
}

int GetContainerNumber(const KXWndPtr& window)
{
    const NSWindow* native = GetContainer(window).GetHwnd();
    return native ? native->GetNumber() : NSWindow::kNoWindow;
}

} // namespace

KXWndPtr FocusService::GetFocus(bool onlyIfActive)
{
    const KXSingleLock lock(&m_Lock);
    // A focused window that has been destroyed reads as no focus.
    if (!m_wndFocus.IsWindow())
        return {};
    // A control outside every native window is beyond the reach of the keyboard, and so of its loss.
    const bool isAway = onlyIfActive && !Application::IsActive() && GetHostHandle(m_wndFocus);
    // The stored focus is only hidden here, so it is back once the application is active again.
    return isAway ? KXWndPtr() : m_wndFocus;
}

void FocusService::GetFocus(KXWndPtr& focus, bool onlyIfActive)
{
    focus = GetFocus(onlyIfActive);
}

bool FocusService::GetHasFocus(const KXWndPtr& window, bool orDescendant, bool onlyIfActive)
{
    const KXWndPtr focus = GetFocus(onlyIfActive);
    return focus &&
           (focus == window || (orDescendant && KXWndTools::IsWindowChild(focus, window, /*stopAtPopup=*/false)));
}

KXWnd* FocusService::GetFocusedChild(const KXWndPtr& window)
{
    const KXWndPtr focus = GetFocus(/*onlyIfActive=*/false);
    // The window itself does not count as its own child, and neither does a focus inside a popup
    // below it.
    return focus != window && KXWndTools::IsWindowChild(focus, window, /*stopAtPopup=*/true) ? m_wndFocus.Get()
                                                                                             : nullptr;
}

void FocusService::SetFocus(const KXWndPtr& window)
{
    // An empty pointer passes and clears the focus. A destroyed window, or one that refuses the
    // focus, leaves it as it was.
    if (window && !(window.IsWindow() && window->GetAcceptFocus()))
        return;
    // Stored before the host becomes key, so that FollowKeyWindow finds the focus already there.
    // Store gives up the lock on return, and the handlers that Notify calls run without it.
    Store(window);
    if (NSWindow* host = GetHostHandle(window))
        host->MakeKey();
    Notify();
}

void FocusService::FollowKeyWindow()
{
    NSWindow* key = Application::GetKeyWindow();
    const KXWndPtr focus = GetFocus(/*onlyIfActive=*/false);
    if (key && GetHostHandle(focus) != key)
        SetFocus(ChooseFocusIn(key));
    else
        Notify();
}

KXWndPtr FocusService::ChooseFocusIn(NSWindow* key)
{
    const KXWndPtr window = m_Registry.GetWindow(key, false);
    const auto last = m_mapLastFocus.find(GetContainerNumber(window));
    // The old focus is taken up only while it still lies within this window and its host is key or
    // visible. Otherwise the window itself is chosen.
    const bool canReturn = last != m_mapLastFocus.end() &&
                           KXWndTools::IsWindowChild(last->second, window, /*stopAtPopup=*/true) &&
                           (GetHostHandle(last->second) == key || GetHostHandle(last->second)->IsVisible());
    return canReturn ? last->second : window;
}

void FocusService::Store(const KXWndPtr& focus)
{
    const KXSingleLock lock(&m_Lock);
    m_wndFocus = focus;
    // Numbers of native windows that are gone are dropped, so the map does not grow with each
    // window ever opened.
    std::erase_if(m_mapLastFocus, [](const auto& entry) { return !NSWindow::FromNumber(entry.first); });
    if (const int container = GetContainerNumber(m_wndFocus))
        m_mapLastFocus[container] = m_wndFocus;
}

// Any handler may move the focus or delete windows. When it moves the focus, that move's own notification takes over.
void FocusService::Notify()
{
    const KXWndPtr next = GetFocus(/*onlyIfActive=*/true);
    const KXWndPtr nextActive = GetContainer(next);
    // FollowKeyWindow ends here for most events, as nothing has changed.
    if (next == m_wndToldFocused && nextActive == m_wndToldActive)
        return;
    // If a handler causes a newer notification, the count goes from 5 to 6, say, while this serial
    // stays 5, and the remaining steps are skipped.
    const unsigned serial = ++m_nNotifications;

    // Cleared before the call, so that a nested notification does not tell the same window twice
    // that it lost the focus.
    const KXWndPtr previous = std::exchange(m_wndToldFocused, {});
    if (previous.IsWindow())
        previous->GetEvents()->OnKillFocus(next);

    if (serial == m_nNotifications && nextActive != m_wndToldActive)
    {
        const KXWndPtr previousActive = std::exchange(m_wndToldActive, {});
        if (previousActive.IsWindow())
            previousActive->GetEvents()->OnActivate(WA_INACTIVE, nextActive, previousActive->GetMinimized());
        if (serial == m_nNotifications && nextActive.IsWindow())
        {
            // Set before the handler runs, so that a nested notification knows which window to
            // deactivate.
            m_wndToldActive = nextActive;
            nextActive->GetEvents()->OnActivate(WA_ACTIVE, previousActive, nextActive->GetMinimized());
        }
    }

    if (serial == m_nNotifications && next.IsWindow())
    {
        m_wndToldFocused = next;
        next->GetEvents()->OnSetFocus(previous);
    }
}
