#pragma once

#include "core/services/NativeWindow.h"
#include "platform/Event.h"

using NSEvent = platform::Event;

// One event of the platform, or none.
class KXMsg
{
public:
    KXMsg() = default;
    explicit KXMsg(const NSEvent& event) : m_Event(event) {}

    // Keeps a copy; null empties it.
    void SetEvent(const NSEvent* event) { m_Event = event ? *event : NSEvent(); }
    // Of type None when empty.
    const NSEvent& GetEvent() const { return m_Event; }

    // WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_KEYDOWN or WM_KEYUP; 0 for any other event.
    unsigned int GetMessage() const;
    // The event's window; null once that is closed.
    NSWindow* GetHwnd() const;

private:
    NSEvent m_Event;
};
