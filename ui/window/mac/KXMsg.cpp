/*
 * Translates the stored event into a Win32 message number and finds its native window by number.
 */
#include "ui/window/mac/KXMsg.h"

#include "platform/Window.h"
#include "ui/window/WindowTypes.h"

unsigned int KXMsg::GetMessage() const
{
    using enum platform::EventType;
    switch (m_Event.type)
    {
    case LeftMouseDown:
        if (m_Event.clickCount == 1)
            return WM_LBUTTONDOWN;
        // A third click in a row has a clickCount of 3 and yields 0, neither a press nor another
        // double click.
        return m_Event.clickCount == 2 ? unsigned{WM_LBUTTONDBLCLK} : 0;
    case RightMouseDown:
        return WM_RBUTTONDOWN;
    case RightMouseUp:
        return WM_RBUTTONUP;
    case KeyDown:
        return WM_KEYDOWN;
    case KeyUp:
        return WM_KEYUP;
    default:
        return 0;
    }
}

NSWindow* KXMsg::GetHwnd() const
{
    return NSWindow::FromNumber(m_Event.windowNumber);
}
