/*
 * Feeds the run loop from two sources: events posted by the program, which come first, and those
 * of the X server. DispatchEvent handles one event at a time; input of both kinds meets in Deliver
 * and Route, which choose the window by capture, key focus and modality and let the filter take
 * the event, while other server events go straight to their handlers. DispatchDeferred paints
 * separately. The mutex guards the posted events and the posted pointer, and is not held while an
 * event is delivered, since handlers may post events or ask for the pointer.
 */
#include "platform/xcb/EventSource.h"

#include "platform/View.h"
#include "platform/xcb/DropTarget.h"
#include "platform/xcb/KeyFocus.h"
#include "platform/xcb/Keymap.h"
#include "platform/xcb/Selection.h"
#include "platform/xcb/XWindow.h"

#include <algorithm>

namespace platform
{
namespace
{

// The button numbers of X, which reports a wheel as presses of 4 to 7. HandleButton tests the
// wheel as a range, so these four must stay together.
enum Button : xcb_button_t
{
    kLeft = 1,
    kMiddle = 2,
    kRight = 3,
    kWheelUp = 4,
    kWheelDown = 5,
    kWheelLeft = 6,
    kWheelRight = 7,
};

// An event can arrive after its window is gone; the handler is then not called. It may be a lambda
// or a member function of XWindow.
template <class Handler>
void WithWindow(xcb_window_t id, Handler handler)
{
    if (XWindow* window = XWindow::FromId(id))
        std::invoke(handler, *window);
}

void HandleExpose(const xcb_expose_event_t& expose)
{
    WithWindow(expose.window, [&](XWindow& window) {
        window.Invalidate({expose.x, expose.y, expose.width, expose.height});
        window.HandleAppearance();
    });
}

void HandleClientMessage(Connection& connection, const xcb_client_message_event_t& message)
{
    if (connection.GetDropTarget().HandleMessage(message))
        return;
    XWindow* window = XWindow::FromId(message.window);
    const bool asksToClose = message.type == connection.Atom("WM_PROTOCOLS") &&
                             message.data.data32[0] == connection.Atom("WM_DELETE_WINDOW");
    // A window with a modal one in front of it ignores the request to close.
    if (window && asksToClose && &window->GetModalFront() == window)
        window->m_Window.PerformClose();
}

void HandlePropertyChange(Connection& connection, const xcb_property_notify_event_t& change)
{
    XWindow* window = XWindow::FromId(change.window);
    // The window that reads a drag is not an XWindow, so without this its changes would go to the
    // selection.
    if (connection.GetDropTarget().HandlePropertyChange(change))
        return;
    if (!window)
        connection.GetSelection().HandlePropertyChange(change);
    else if (change.atom == connection.Atom(kState))
        window->HandleStateChange();
}

} // namespace

EventSource& EventSource::Get()
{
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static EventSource* const source = new EventSource;
    return *source;
}

void EventSource::Post(const Event& event)
{
    const std::lock_guard lock(m_Mutex);
    // The event is in the queue before the loop is woken, so the loop finds it.
    m_Posted.push_back(event);
    RunLoop::Wake();
}

// A posted pointer stands in for the real one until the mouse is next used. Without a connection
// or a reply the result is empty.
EventSource::Pointer EventSource::GetPointer()
{
    {
        // Held in a block of its own, so that other threads can post during the round trip to the
        // server.
        const std::lock_guard lock(m_Mutex);
        if (m_PostedPointer)
            return *m_PostedPointer;
    }
    const Connection* connection = Connection::Get();
    const auto reply =
        connection ? connection->Ask(xcb_query_pointer, xcb_query_pointer_reply, connection->GetRoot()) : nullptr;
    if (!reply)
        return {};
    // In X button 2 is the middle one and button 3 the right one.
    const uint32_t left = reply->mask & XCB_BUTTON_MASK_1 ? uint32_t{kLeftMouseButton} : 0;
    const uint32_t right = reply->mask & XCB_BUTTON_MASK_3 ? uint32_t{kRightMouseButton} : 0;
    const uint32_t middle = reply->mask & XCB_BUTTON_MASK_2 ? uint32_t{kMiddleMouseButton} : 0;
    return {{reply->root_x, reply->root_y}, left | right | middle};
}

void EventSource::Reset()
{
    const std::lock_guard lock(m_Mutex);
    m_Posted.clear();
    m_PostedPointer.reset();
    m_LastClick = {};
    m_nCaptureNumber = Window::kNoWindow;
}

void EventSource::SetCapture(XWindow* window)
{
    if (XWindow* present = GetCapture(); present && present != window)
    {
        xcb_ungrab_pointer(*present->m_pConnection, XCB_CURRENT_TIME);
        xcb_flush(*present->m_pConnection);
    }
    // Kept as a number, so that a window deleted meanwhile reads as no capture instead of leaving
    // a pointer behind.
    m_nCaptureNumber = window ? window->m_nNumber : Window::kNoWindow;
    if (!window)
        return;
    // The grab is made without owner_events, so the server reports these in the terms of the
    // capturing window, even over another window of ours.
    constexpr uint16_t kEvents =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    // Another program may hold a grab; then only our own windows' input comes.
    window->m_pConnection->Ask(xcb_grab_pointer, xcb_grab_pointer_reply, false, window->m_nId, kEvents,
                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
}

XWindow* EventSource::GetCapture() const
{
    return XWindow::FromNumber(m_nCaptureNumber);
}

// Does nothing for a window that does not hold the capture, so it cannot end that of another.
void EventSource::EndCapture(const XWindow& window)
{
    if (window.m_nNumber == m_nCaptureNumber)
        SetCapture(nullptr);
}

int EventSource::GetDescriptor() const
{
    const Connection* connection = Connection::GetExisting();
    // A failed connection gives -1 like a missing one, so the loop has nothing to wait on.
    return connection && !xcb_connection_has_error(*connection) ? xcb_get_file_descriptor(*connection) : -1;
}

std::optional<Event> EventSource::TakePosted()
{
    const std::lock_guard lock(m_Mutex);
    if (m_Posted.empty())
        return std::nullopt;
    const Event event = m_Posted.front();
    m_Posted.pop_front();
    return event;
}

// True when an event was handled, so that the caller can come back for the next.
bool EventSource::DispatchEvent()
{
    if (const std::optional<Event> posted = TakePosted())
    {
        if (posted->IsMouse())
            FollowPostedPointer(*posted);
        Deliver(*posted);
        return true;
    }

    Connection* connection = Connection::GetExisting();
    if (!connection)
        return false;
    if (const XEvent event = connection->TakeEvent())
    {
        HandleServerEvent(*connection, *event);
        return true;
    }
    // Looked at only once no event is left, so what arrived before the connection broke is still
    // handled.
    if (xcb_connection_has_error(*connection))
        RunLoop::SetQuitting(true);
    return false;
}

// The windows take turns, since one may invalidate itself at every paint.
bool EventSource::DispatchDeferred()
{
    std::vector<XWindow*> waiting = XWindow::GetAll();
    std::erase_if(waiting, [](const XWindow* window) { return !window->NeedsPaint(); });
    if (waiting.empty())
        return false;
    // With windows 1, 2 and 3 all waiting and 2 painted last, 3 is next; after that none is
    // greater and the first in the list has its turn. This goes round evenly as long as GetAll
    // lists them by rising number.
    const auto next = std::find_if(waiting.begin(), waiting.end(),
                                   [this](const XWindow* window) { return window->m_nNumber > m_nLastPainted; });
    XWindow& window = next == waiting.end() ? *waiting.front() : **next;
    // Noted before the paint, so the window is not touched after it.
    m_nLastPainted = window.m_nNumber;
    window.Paint();
    return true;
}

void EventSource::FollowPostedPointer(const Event& event)
{
    const XWindow* window = XWindow::FromNumber(event.windowNumber);
    const std::lock_guard lock(m_Mutex);
    // Builds on the pointer posted before, so that a button stays down from its press to its
    // release across the moves between.
    Pointer pointer = m_PostedPointer.value_or(Pointer());
    if (window || event.windowNumber == Window::kNoWindow)
    {
        const Rect frame = window ? window->GetFrame() : Rect();
        // From the window's terms to the screen's: (10, 5) in a window at (100, 50) gives (110,
        // 55). An event without a window is in screen terms already; one whose window is gone
        // leaves the location as it was.
        pointer.location = {frame.x + event.location.x, frame.y + event.location.y};
    }
    if (event.type == EventType::LeftMouseDown)
        pointer.buttons |= kLeftMouseButton;
    else if (event.type == EventType::LeftMouseUp)
        pointer.buttons &= ~kLeftMouseButton;
    else if (event.type == EventType::RightMouseDown)
        pointer.buttons |= kRightMouseButton;
    else if (event.type == EventType::RightMouseUp)
        pointer.buttons &= ~kRightMouseButton;
    else if (event.type == EventType::MiddleMouseDown)
        pointer.buttons |= kMiddleMouseButton;
    else if (event.type == EventType::MiddleMouseUp)
        pointer.buttons &= ~kMiddleMouseButton;
    m_PostedPointer = pointer;
}

void EventSource::HandleServerEvent(Connection& connection, const xcb_generic_event_t& event)
{
    // Moves and crossings begin with the same fields as the events of a button.
    const auto& mouse = As<xcb_button_press_event_t>(event);
    // The keymap, the screen saver and the marker see each event first, and what one of them takes
    // does not reach the switch.
    if (connection.GetKeymap().HandleEvent(event))
        return;
    if (connection.HandleScreenSaverEvent(event))
        return;
    if (const int mark = connection.GetMarker().Read(event); mark != Marker::kNoMark)
        return XWindow::HandleMark(mark);

    switch (TypeOf(event))
    {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        if (const std::optional<Event> key = connection.GetKeymap().Translate(As<xcb_key_press_event_t>(event)))
            Deliver(*key);
        return;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        return HandleButton(mouse, TypeOf(event) == XCB_BUTTON_PRESS);
    case XCB_MOTION_NOTIFY:
        // The left button alone makes a move a drag; with just another one held it stays a plain
        // move.
        return HandleRealMouse(
            mouse, {.type = mouse.state & XCB_BUTTON_MASK_1 ? EventType::MouseDragged : EventType::MouseMoved});
    case XCB_ENTER_NOTIFY:
        // Goes to Deliver directly, not through HandleRealMouse, so a posted pointer stays in
        // force when a window merely appears under the mouse.
        return Deliver({.type = EventType::CursorUpdate,
                        .windowNumber = XWindow::NumberFromId(mouse.event),
                        .location = {mouse.event_x, mouse.event_y}});
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        return KeyFocus::Get().HandleServerFocusChange();
    case XCB_EXPOSE:
        return HandleExpose(As<xcb_expose_event_t>(event));
    case XCB_VISIBILITY_NOTIFY:
        return WithWindow(As<xcb_visibility_notify_event_t>(event).window, &XWindow::HandleAppearance);
    case XCB_UNMAP_NOTIFY:
        return WithWindow(As<xcb_unmap_notify_event_t>(event).window, &XWindow::HandleDisappearance);
    case XCB_DESTROY_NOTIFY:
        return WithWindow(As<xcb_destroy_notify_event_t>(event).window, &XWindow::HandleDestruction);
    case XCB_CONFIGURE_NOTIFY:
        return WithWindow(As<xcb_configure_notify_event_t>(event).window, &XWindow::HandleConfigure);
    case XCB_CLIENT_MESSAGE:
        return HandleClientMessage(connection, As<xcb_client_message_event_t>(event));
    case XCB_PROPERTY_NOTIFY:
        return HandlePropertyChange(connection, As<xcb_property_notify_event_t>(event));
    case XCB_SELECTION_REQUEST:
        return connection.GetSelection().HandleRequest(As<xcb_selection_request_event_t>(event));
    case XCB_SELECTION_NOTIFY:
        // An answer for the window that reads a drag ends here; any other belongs to the
        // selection.
        if (connection.GetDropTarget().HandleAnswer(As<xcb_selection_notify_event_t>(event)))
            return;
        return connection.GetSelection().HandleLateAnswer(As<xcb_selection_notify_event_t>(event));
    default:
        if (Selection* selection = connection.FindSelection())
            selection->HandleOwnerChange(event);
        return;
    }
}

void EventSource::HandleButton(const xcb_button_press_event_t& button, bool down)
{
    Event event;
    if (button.detail == kLeft || button.detail == kMiddle || button.detail == kRight)
    {
        using enum EventType;
        switch (button.detail)
        {
        case kLeft:
            event.type = down ? LeftMouseDown : LeftMouseUp;
            break;
        case kMiddle:
            event.type = down ? MiddleMouseDown : MiddleMouseUp;
            break;
        default:
            event.type = down ? RightMouseDown : RightMouseUp;
            break;
        }
        // A release repeats the count of the last press, so both halves of a double click carry 2.
        event.clickCount = down ? CountClick(button) : m_LastClick.count;
    }
    else if (down && button.detail >= kWheelUp && button.detail <= kWheelRight)
    {
        event.type = EventType::ScrollWheel;
        // Up gives 1 - 0 = 1 and down 0 - 1 = -1; a turn to the side gives 0. In the same way left
        // is 1 and right is -1.
        event.deltaY = static_cast<float>((button.detail == kWheelUp) - (button.detail == kWheelDown));
        event.deltaX = static_cast<float>((button.detail == kWheelLeft) - (button.detail == kWheelRight));
    }
    // The release of a wheel button and buttons above 7 have no type by now and are dropped. Each
    // notch is a press and a release, so it would otherwise count twice.
    if (event.type != EventType::None)
        HandleRealMouse(button, event);
}

int EventSource::CountClick(const xcb_button_press_event_t& press)
{
    constexpr xcb_timestamp_t kIntervalMs = 500;
    constexpr int kReach = 4;
    const Click& last = m_LastClick;
    // Measured from the last press, not the first of the row, so a row of clicks may go on for
    // longer than 500 ms. The unsigned difference holds when the server's clock wraps: from
    // 0xFFFFFF00 to 0x64 is 0x164, or 356 ms.
    const bool continues = press.detail == last.button && press.time - last.time <= kIntervalMs &&
                           std::abs(press.root_x - last.location.x) <= kReach &&
                           std::abs(press.root_y - last.location.y) <= kReach;
    // The right side is complete before it is assigned, so last, which refers to the same object,
    // still gives the old count.
    m_LastClick = {press.time, press.detail, {press.root_x, press.root_y}, continues ? last.count + 1 : 1};
    return m_LastClick.count;
}

void EventSource::HandleRealMouse(const xcb_button_press_event_t& source, Event event)
{
    {
        const std::lock_guard lock(m_Mutex);
        m_PostedPointer.reset();
    }
    event.windowNumber = XWindow::NumberFromId(source.event);
    event.modifiers = Keymap::ModifiersFromState(source.state);
    event.location = {source.event_x, source.event_y};
    Deliver(event);
}

void EventSource::Deliver(Event event)
{
    // The modifiers count as current only while the event is routed.
    m_nCurrentModifiers = event.modifiers;
    Route(event);
    m_nCurrentModifiers = 0;
}

// The event is then in the capturing window's terms. True when it is to bypass the filter.
bool EventSource::RouteToCapture(Event& event)
{
    const XWindow* capture = GetCapture();
    // Events that are neither keys nor mouse keep their window, and one already meant for the
    // capturing window needs no change.
    if (!capture || (!event.IsKey() && !event.IsMouse()) || event.windowNumber == capture->m_nNumber)
        return event.IsKey() && capture;
    if (event.IsMouse())
    {
        const XWindow* source = XWindow::FromNumber(event.windowNumber);
        const Rect from = source ? source->GetFrame() : Rect(), to = capture->GetFrame();
        // By way of the screen: (10, 20) in a window at (100, 100) becomes (-190, -80) for a
        // capturing window at (300, 200). Places outside the window are normal here.
        event.location = {event.location.x + from.x - to.x, event.location.y + from.y - to.y};
    }
    event.windowNumber = capture->m_nNumber;
    return event.IsKey();
}

void EventSource::Route(Event event)
{
    // Taken once, so the checks below treat the event as it was routed, even if the filter begins
    // or ends a capture.
    const bool captured = GetCapture() != nullptr;
    bool isFirstMouse = false;
    if (captured)
    {
        if (!RouteToCapture(event) && m_pFilter && m_pFilter->FilterEvent(event))
            return;
    }
    else
    {
        // Keys go to the key window, whatever window the event names.
        if (const XWindow* key = KeyFocus::Get().GetKeyWindow(); event.IsKey())
            event.windowNumber = key ? key->m_nNumber : Window::kNoWindow;
        XWindow* window = XWindow::FromNumber(event.windowNumber);
        // This comes before the filter, so a press counts as a click on the window even if the
        // filter then takes the event.
        isFirstMouse = window && event.IsMouseDown() && KeyFocus::Get().HandleClick(*window);
        if (m_pFilter && m_pFilter->FilterEvent(event))
            return;
    }

    // Looked up only now, because the click or the filter may have deleted the window.
    XWindow* window = XWindow::FromNumber(event.windowNumber);
    // A capturing window gets its events even with a modal window in front of it.
    if (!window || (!captured && &window->GetModalFront() != window))
        return;
    if (event.type == EventType::KeyDown)
        return window->m_Window.KeyDown(event);
    if (event.type == EventType::KeyUp)
        return window->m_Window.KeyUp(event);

    View* view = window->m_pView;
    if (!view || !event.IsMouse() || window->m_bIgnoresMouse)
        return;
    const bool isHover = event.type == EventType::MouseMoved || event.type == EventType::CursorUpdate;
    // Without a capture, hovering reaches a view only where it tracks the mouse; presses, releases
    // and drags are not held back.
    if (isHover && !captured && !view->TracksMouseAt(event.location))
        return;
    // A left press for which HandleClick gave true reaches only a view that accepts it; the other
    // buttons pass in any case.
    if (!isFirstMouse || event.type != EventType::LeftMouseDown || view->AcceptsFirstMouse())
        view->HandleMouseEvent(event);
}

} // namespace platform
