/*
 * Carries messages and timers for a window. A posted message travels as an application event
 * addressed by window number, while a sent one goes straight to the event handler and brings back
 * its answer. Registered callbacks see a message before the built-in command handling does. Timers
 * are kept by id in one map under a lock, and their ticks reach the event handler only while the
 * window is ready.
 */
#include "ui/window/KXBasicWnd.h"

#include "platform/Application.h"
#include "platform/RunLoop.h"

#include <algorithm>
#include <climits>
#include <cstdio>

long long KXBasicWnd::SendMessage(unsigned message, long long wParam, long long lParam, int)
{
    return GetEvents()->OnUserMessage(static_cast<int>(message), wParam, lParam);
}

bool KXBasicWnd::PostMessage(unsigned message, long long wParam, long long lParam)
{
    // The event has 16 bits for the message, so its number must stay below 65536.
    platform::Application::PostEvent({.type = platform::EventType::ApplicationDefined,
                                      .windowNumber = m_nWindowNumber,
                                      .subtype = static_cast<uint16_t>(message),
                                      .data1 = wParam,
                                      .data2 = lParam});
    return true;
}

long long KXBasicWnd::OnUserMessage(int message, long long wParam, long long lParam)
{
    // Once a callback has run, the message is settled, even when the result is 0.
    if (long result = 0; FireCallbackMessage(message, wParam, lParam, result))
        return result;
    if (message == WM_COMMAND)
    {
        OnCommand(static_cast<int>(wParam), static_cast<int>(lParam));
        return 1;
    }
    if (message == WM_KX_HOST_COMMAND)
        return OnVQCommand(wParam, lParam);

    std::fprintf(stderr,
                 "KXBasicWnd::OnUserMessage - Unhandled User Message! message = %d, wParam = %lld, lParam = %lld\n",
                 message, wParam, lParam);
    return 0;
}

void KXBasicWnd::SetTimer(unsigned id, unsigned ms)
{
    const KXSingleLock lock(&m_lockTimers);
    // KillTimer takes the same lock again, so the lock must be re-entrant. Killing first keeps one
    // timer per id and makes a period of 0 a plain kill.
    KillTimer(id);
    if (ms != 0)
        m_mapTimers[id] = platform::RunLoop::StartTimer(static_cast<int>(std::min<unsigned>(ms, INT_MAX)),
                                                        [this, id] { OnNSTimer(id); });
}

bool KXBasicWnd::KillTimer(unsigned id)
{
    const KXSingleLock lock(&m_lockTimers);
    const auto timer = m_mapTimers.extract(id);
    if (timer)
        platform::RunLoop::StopTimer(timer.mapped());
    return !timer.empty();
}

void KXBasicWnd::KillAllTimers()
{
    const KXSingleLock lock(&m_lockTimers);
    for (const auto& [id, timer] : m_mapTimers)
        platform::RunLoop::StopTimer(timer);
    m_mapTimers.clear();
}

void KXBasicWnd::OnNSTimer(unsigned id)
{
    // A tick that finds the window not ready ends its timer, which must then be set anew.
    if (IsWindow() && GetWindowInitialized(/*includeParents=*/true))
        GetEvents()->OnTimer(id);
    else
        KXBasicWnd::KillTimer(id);
}

void KXBasicWnd::KXCmdTargetEvents_OnTimer(int id)
{
    GetEvents()->OnTimer(id);
}
