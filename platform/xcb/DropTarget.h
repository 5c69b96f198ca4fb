#pragma once

#include "platform/Pasteboard.h"
#include "platform/View.h"
#include "platform/xcb/Connection.h"

namespace platform
{

class XWindow;

// Takes drags from other programs by the drag-and-drop protocol of X, and hands them to the view under the pointer.
class DropTarget
{
public:
    static constexpr uint32_t kVersion = 5;

    explicit DropTarget(Connection& connection) : m_Connection(connection) {}

    // Marks a window as one that takes drops.
    void Announce(xcb_window_t window);
    // False when the message is not of the protocol. A view that is called may delete its window.
    bool HandleMessage(const xcb_client_message_event_t& message);

private:
    void Enter(const xcb_client_message_event_t& message);
    void Position(const xcb_client_message_event_t& message);
    void Drop(const xcb_client_message_event_t& message);
    void Reset();

    XWindow* FindWindowAt(xcb_window_t top, Point point) const;
    uint64_t ReadSourceOperations(xcb_atom_t requested) const;
    xcb_atom_t AtomOf(DragOperation operation);
    Pasteboard& Fetch(xcb_timestamp_t time);
    bool Offers(std::string_view type);
    void Send(xcb_window_t source, std::string_view type, const std::vector<uint32_t>& words);

    Connection& m_Connection;
    xcb_window_t m_nSource = XCB_NONE;
    // Ours that the source sent to, and that answers.
    xcb_window_t m_nTop = XCB_NONE;
    std::vector<xcb_atom_t> m_Types;
    std::optional<Pasteboard> m_Pasteboard;
    // The window that was last told of the drag, and what its view answered.
    int m_nWindowNumber = 0;
    DragOperation m_nAccepted = kDragOperationNone;
    uint64_t m_nSourceOperations = kDragOperationNone;
};

} // namespace platform
