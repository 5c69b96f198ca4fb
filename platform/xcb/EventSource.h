#pragma once

#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/xcb/Connection.h"

#include <mutex>

namespace platform
{

class XWindow;

// Feeds the run loop with posted events, the server's events and painting.
class EventSource final : public RunLoop::Source
{
public:
    struct Pointer
    {
        Point location;
        uint32_t buttons = 0;
    };

    // Any thread. Joins the run loop on first use.
    static EventSource& Get();

    // Any thread.
    void Post(const Event& event);
    Pointer GetPointer();

    void Reset();
    // Null ends it. The pointer is grabbed too, so that presses outside every window of ours come to it.
    void SetCapture(XWindow* window);
    XWindow* GetCapture() const;
    // Called as the window is hidden or closed.
    void EndCapture(const XWindow& window);
    void SetFilter(EventFilter* filter) { m_pFilter = filter; }
    uint32_t GetCurrentModifiers() const { return m_nCurrentModifiers; }

    int GetDescriptor() const override;
    bool DispatchEvent() override;
    bool DispatchDeferred() override;

private:
    struct Click
    {
        xcb_timestamp_t time = 0;
        xcb_button_t button = 0;
        Point location;
        int count = 0;
    };

    EventSource() { RunLoop::SetSource(this); }

    std::optional<Event> TakePosted();
    void FollowPostedPointer(const Event& event);
    void HandleServerEvent(Connection& connection, const xcb_generic_event_t& event);
    void HandleButton(const xcb_button_press_event_t& button, bool down);
    void HandleRealMouse(const xcb_button_press_event_t& source, Event event);
    int CountClick(const xcb_button_press_event_t& press);
    void Deliver(Event event);
    void Route(Event event);
    bool RouteToCapture(Event& event);

    std::mutex m_Mutex;
    std::deque<Event> m_Posted;
    std::optional<Pointer> m_PostedPointer;

    EventFilter* m_pFilter = nullptr;
    uint32_t m_nCurrentModifiers = 0;
    Click m_LastClick;
    int m_nCaptureNumber = 0;
    int m_nLastPainted = 0;
};

} // namespace platform
