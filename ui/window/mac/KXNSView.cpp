/*
 * Passes native painting, mouse events and drags on to the handlers of the window object. A
 * handler may delete that window and this view with it, so code that goes on after a call first
 * asks a KXWndDeleteProbe, and the rest makes the call its last step. Mouse events all come
 * through HandleMouseEvent, which works out the point and the enabled state once. Drag calls look
 * up their target afresh, starting from the control under the pointer.
 */
#include "ui/window/mac/KXNSView.h"

#include "core/app/KXOs.h"
#include "platform/Window.h"
#include "ui/window/IKXDropHandler.h"
#include "ui/window/KXControlWnd.h"
#include "ui/window/KXSystemWnd.h"

#include <cmath>

namespace
{

platform::Cursor CursorFromId(int id)
{
    switch (id)
    {
    case IDC_IBEAM:
        return platform::Cursor::IBeam;
    case IDC_SIZENWSE:
    case IDC_SIZENESW:
        return platform::Cursor::OpenHand;
    case IDC_SIZEWE:
        return platform::Cursor::ResizeLeftRight;
    case IDC_SIZENS:
        return platform::Cursor::ResizeUpDown;
    case IDC_HAND:
        return platform::Cursor::PointingHand;
    // Any other id, kNoCursor included, shows the arrow.
    default:
        return platform::Cursor::Arrow;
    }
}

// False when the window did not survive being asked.
bool UpdateCursor(KXSystemWnd& window, KXPoint point)
{
    // The probe has to exist before the handler runs, as it can only notice a deletion that
    // happens during its lifetime.
    const KXWndDeleteProbe probe(&window);
    const int id = window.GetEvents()->OnGetCursor(point);
    if (!probe.Survived())
        return false;
    window.GetHwnd()->SetCursor(CursorFromId(id));
    return true;
}

// The context menu belongs to the release of the button, not to the press. Its screen point is
// worked out first, because OnRButtonUp may move or delete the window.
void ReleaseRightButton(KXSystemWnd& window, KXPoint point)
{
    const KXWndDeleteProbe probe(&window);
    KXPoint screenPoint = point;
    window.ClientToScreen(&screenPoint);
    window.GetEvents()->OnRButtonUp(point);
    if (probe.Survived())
        window.GetEvents()->OnContextMenu(&window, screenPoint);
}

// Handlers expect 120 units a notch. A plain delta of 1 becomes 120 and one of 0.1 becomes 12,
// while a precise delta of 3.4 is taken as it is and rounded to 3. A precise 0.4 rounds to 0 and
// causes no call.
void TurnWheel(KXSystemWnd& window, const platform::Event& event, KXPoint point)
{
    const int version = KXOs::s_Get()->m_nVersion;
    const bool precise = event.hasPreciseDeltas && version >= KXOs::kMacLion && version <= KXOs::kMacLast;
    const float factor = precise ? 1 : WHEEL_DELTA;
    const long dx = std::lround(event.deltaX * factor), dy = std::lround(event.deltaY * factor);

    const KXWndDeleteProbe probe(&window);
    // Only the horizontal direction is reversed: a dx of 120 arrives as -120.
    if (dx != 0)
        window.GetEvents()->OnMouseHWheel(static_cast<short>(-dx), point);
    if (dy != 0 && probe.Survived())
        window.GetEvents()->OnMouseWheel(static_cast<short>(dy), point);
}

struct DropTarget
{
    IKXDropHandler* handler = nullptr;
    KXPoint point;
};

DropTarget FindDropTarget(KXSystemWnd& host)
{
    KXWndPtr window = &host;
    if (KXControlWnd* control = host.GetControl(KXMousePoint(window), KXWnd::EInteractiveModes::Click,
                                                /*useCapture=*/false, /*recursive=*/true))
        window = control;
    // Taken before the climb, so a handler found on an ancestor still receives the point that was
    // worked out for the innermost control.
    const KXPoint point = KXMousePoint(window);
    // The nearest window with a handler wins; if even the topmost has none, the handler is null.
    while (window && !window->GetDropHandler())
        window = window->GetParent();
    return {window ? window->GetDropHandler() : nullptr, point};
}

} // namespace

void KXNSView::DrawRect(platform::Surface& surface, const platform::Rect& dirty)
{
    // Paint requests outside the Initialized state are dropped. The handler gets the whole
    // surface, with the dirty part as a separate argument.
    if (m_pWindow->GetWindowState() == KXWnd::EWindowStates::Initialized)
        m_pWindow->GetEvents()->OnDrawSystem({&surface, {0, 0, surface.width, surface.height}}, dirty);
}

void KXNSView::HandleMouseEvent(const platform::Event& event)
{
    using enum platform::EventType;
    KXSystemWnd& window = *m_pWindow;
    const KXPoint point = window.GetEventPoint(event);
    // Read once up front, so a change made by OnGetCursor does not affect the event in hand.
    const bool enabled = window.GetWindowEnabled();
    // The left and middle buttons and plain moves reach only an enabled window.
    const auto ifEnabled = [&](void (KXWndEvents::*handler)(KXPoint)) {
        if (enabled)
            (window.GetEvents()->*handler)(point);
    };
    switch (event.type)
    {
    case CursorUpdate:
        UpdateCursor(window, point);
        return;
    case MouseMoved:
        // The move is passed on only if the window survived the cursor query, since the lambda
        // uses the window again.
        if (UpdateCursor(window, point))
            ifEnabled(&KXWndEvents::OnMouseMoveInternal);
        return;
    case MouseDragged:
        // Not tied to the enabled state, so a drag goes on reporting moves even if the window was
        // disabled after the press.
        return window.GetEvents()->OnMouseMoveInternal(point);
    case LeftMouseDown:
        return ifEnabled(&KXWndEvents::OnLButtonDown);
    case LeftMouseUp:
        return ifEnabled(&KXWndEvents::OnLButtonUp);
    case MiddleMouseDown:
        return ifEnabled(&KXWndEvents::OnMButtonDown);
    case MiddleMouseUp:
        return ifEnabled(&KXWndEvents::OnMButtonUp);
    case RightMouseDown:
        return window.GetEvents()->OnRButtonDown(point);
    case RightMouseUp:
        return ReleaseRightButton(window, point);
    case ScrollWheel:
        return TurnWheel(window, event, point);
    default:
        return;
    }
}

bool KXNSView::AcceptsFirstMouse() const
{
    return m_pWindow->GetWindowEnabled();
}

// Drags that start here can only copy, and only to other applications.
platform::DragOperation KXNSView::GetSourceOperations(platform::DraggingContext context) const
{
    return context == platform::DraggingContext::OutsideApplication ? platform::kDragOperationCopy
                                                                    : platform::kDragOperationNone;
}

bool KXNSView::HasDropDestination() const
{
    return FindDropTarget(*m_pWindow).handler != nullptr;
}

platform::DragOperation KXNSView::DraggingEntered(const platform::DraggingInfo&)
{
    if (IKXDropHandler* handler = m_pWindow->GetDropHandler())
        handler->OnDragEnter();
    // The real operation is given by DraggingUpdated.
    return platform::kDragOperationNone;
}

platform::DragOperation KXNSView::DraggingUpdated(const platform::DraggingInfo& info)
{
    const auto [handler, point] = FindDropTarget(*m_pWindow);
    if (!handler)
        return platform::kDragOperationNone;
    switch (handler->OnDragOver({info.pasteboard, info.sourceOperations}, point))
    {
    case IKXDropHandler::DROP_COPY:
        return platform::kDragOperationCopy;
    case IKXDropHandler::DROP_MOVE:
        return platform::kDragOperationMove;
    case IKXDropHandler::DROP_LINK:
        return platform::kDragOperationLink;
    default:
        return platform::kDragOperationNone;
    }
}

bool KXNSView::PrepareForDragOperation(const platform::DraggingInfo&)
{
    return m_pWindow->GetDropHandler() != nullptr;
}

bool KXNSView::PerformDragOperation(const platform::DraggingInfo& info)
{
    // Searched for again and not remembered from the last update, as the pointer may be over
    // another control by now.
    const auto [handler, point] = FindDropTarget(*m_pWindow);
    return handler && handler->OnDrop({info.pasteboard, info.sourceOperations}, point);
}
