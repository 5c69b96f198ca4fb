/*
 * Answers X11 selection requests in two steps: the data is stored in the requestor's property, and
 * then an event tells the requestor about it. The order matters, since the requestor may read the
 * property as soon as the event arrives. A refusal sends the event alone.
 */
#include "tests/support/SelectionAnswer.h"

#include <cstring>

namespace test
{

void AnswerSelectionRequest(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                            std::optional<std::string_view> data, xcb_atom_t type)
{
    // Empty data is still an answer and stores an empty property; only a missing value refuses.
    if (data)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, type, 8,
                            data->size(), data->data());
    NotifySelectionRequest(connection, request, data.has_value());
}

void NotifySelectionRequest(xcb_connection_t* connection, const xcb_selection_request_event_t& request, bool given)
{
    xcb_selection_notify_event_t notice = {};
    notice.response_type = XCB_SELECTION_NOTIFY;
    notice.time = request.time;
    notice.requestor = request.requestor;
    notice.selection = request.selection;
    notice.target = request.target;
    // No property in the notice is how X11 marks a refusal.
    notice.property = given ? request.property : xcb_atom_t{XCB_NONE};
    // A sent event is always 32 bytes on the wire, more than the notice itself.
    char wire[32] = {};
    std::memcpy(wire, &notice, sizeof notice);
    // With an empty mask the event goes to the client that created the window, whatever events it
    // selected.
    xcb_send_event(connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
    xcb_flush(connection);
}

} // namespace test
