/*
 * Looks up the KXWnd of a native window, by pointer or by number, with each access to the map
 * under the lock.
 */
#include "host/tools/ui/WindowRegistry.h"

#include "platform/Window.h"

void WindowRegistry::Register(NSWindow* native, KXWnd* window)
{
    const KXSingleLock lock(&m_Lock);
    // Registering a native window again replaces its earlier entry.
    m_mapWindows[native] = window;
}

void WindowRegistry::Unregister(NSWindow* native)
{
    const KXSingleLock lock(&m_Lock);
    m_mapWindows.erase(native);
}

KXWnd* WindowRegistry::GetWindow(NSWindow* native, bool)
{
    const KXSingleLock lock(&m_Lock);
    const auto entry = m_mapWindows.find(native);
    return entry == m_mapWindows.end() ? nullptr : entry->second;
}

KXWnd* WindowRegistry::GetWindowFromNumber(int number)
{
    return GetWindow(NSWindow::FromNumber(number), false);
}
