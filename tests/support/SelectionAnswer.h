#pragma once

#include <optional>
#include <string_view>
#include <xcb/xcb.h>

namespace test
{

// Answers another client's request for a selection as a program of its own would: with `data` stored in the
// requested property as the given type, or, without data, refused. Flushes the connection.
void AnswerSelectionRequest(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                            std::optional<std::string_view> data, xcb_atom_t type);
// Tells the requestor that the requested property holds the answer, or, when not `given`, that it was refused.
void NotifySelectionRequest(xcb_connection_t* connection, const xcb_selection_request_event_t& request, bool given);

} // namespace test
