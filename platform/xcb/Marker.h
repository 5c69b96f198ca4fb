#pragma once

#include "platform/xcb/Connection.h"

namespace platform
{

// Tells when the window manager has dealt with all that was asked of it, which it gives no sign of by itself. A mark is
// a new width for a window that is never shown: the request queues up behind the others, and comes back as an event.
class Marker
{
public:
    static constexpr int kNoMark = 0;
    // How long to wait for a window manager that hangs, or drops a mark.
    static constexpr int kPatienceMs = 5000;

    explicit Marker(Connection& connection);

    int Send();
    // The mark that the event brings back, or kNoMark.
    int Read(const xcb_generic_event_t& event) const;
    // Sends a mark and waits for it. Other events stay in the queue.
    void Synchronize();

private:
    Connection& m_Connection;
    const xcb_window_t m_nWindow;
    int m_nLastMark = 1;
};

} // namespace platform
