/*
 * Resizes a hidden window to numbered widths and recognizes each number when the server reports
 * the new size.
 */
#include "platform/xcb/Marker.h"

namespace platform
{

Marker::Marker(Connection& connection) : m_Connection(connection), m_nWindow(xcb_generate_id(connection))
{
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_nWindow, connection.GetRoot(), 0, 0, m_nLastMark, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
}

int Marker::Send()
{
    // Runs from 1 to 32767 and then back to 1, so a mark is never kNoMark and always differs from
    // the width before it; an unchanged width would bring no event.
    m_nLastMark = m_nLastMark % INT16_MAX + 1;
    xcb_configure_window(m_Connection, m_nWindow, XCB_CONFIG_WINDOW_WIDTH, &m_nLastMark);
    return m_nLastMark;
}

int Marker::Read(const xcb_generic_event_t& event) const
{
    const auto& change = As<xcb_configure_notify_event_t>(event);
    return TypeOf(event) == XCB_CONFIGURE_NOTIFY && change.window == m_nWindow ? change.width : kNoMark;
}

void Marker::Synchronize()
{
    const int mark = Send();
    m_Connection.WaitForEvent([&](const xcb_generic_event_t& event) { return Read(event) == mark; }, kPatienceMs);
}

} // namespace platform
