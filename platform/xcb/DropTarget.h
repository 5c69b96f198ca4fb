#pragma once

#include "platform/Pasteboard.h"
#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/xcb/Connection.h"

#include <deque>

namespace platform
{

class XWindow;

// Takes drags from other programs by the drag-and-drop protocol of X, and hands them to the view under the pointer.
//
// The data is asked for once in a drag, when it first comes over a view that has a place for it, and arrives through
// the loop: the views hear of the drag, and the source of an answer, once it is there or the source has let the time
// run out.
class DropTarget
{
public:
    static constexpr uint32_t kVersion = 5;

    explicit DropTarget(Connection& connection) : m_Connection(connection) {}
    ~DropTarget();

    // Marks a window as one that takes drops.
    void Announce(xcb_window_t window);
    // False when the message is not of the protocol. A view that is called may delete its window.
    bool HandleMessage(const xcb_client_message_event_t& message);
    // False when the event is not for the window that reads the data.
    bool HandleAnswer(const xcb_selection_notify_event_t& answer);
    bool HandlePropertyChange(const xcb_property_notify_event_t& change);

private:
    void Enter(const xcb_client_message_event_t& message);
    void Position(const xcb_client_message_event_t& message);
    void Drop(const xcb_client_message_event_t& message);
    void Reset();

    XWindow* FindWindowAt(xcb_window_t top, Point point) const;
    uint64_t ReadSourceOperations(xcb_atom_t requested) const;
    xcb_atom_t AtomOf(DragOperation operation);
    bool Offers(std::string_view type);
    void Send(xcb_window_t source, std::string_view type, const std::vector<uint32_t>& words);

    void StartReading(xcb_timestamp_t time);
    void ReadNext();
    void AwaitSource();
    void AbandonReader();
    void TakeValue(std::optional<std::string> bytes);
    void FinishReading();
    void StopReading();

    Connection& m_Connection;
    xcb_window_t m_nSource = XCB_NONE;
    // Ours that the source sent to, and that answers.
    xcb_window_t m_nTop = XCB_NONE;
    std::vector<xcb_atom_t> m_Types;
    // Once the data has been read.
    std::optional<Pasteboard> m_Pasteboard;

    // While the data is read, the messages of the source wait in their order.
    bool m_bReading = false;
    std::deque<xcb_client_message_event_t> m_Waiting;
    Pasteboard m_Read;
    xcb_timestamp_t m_nReadTime = XCB_CURRENT_TIME;
    size_t m_nNextType = 0;
    xcb_atom_t m_nAsked = XCB_NONE;
    // The value comes in pieces.
    bool m_bInPieces = false;
    std::string m_Pieces;
    RunLoop::TimerId m_nPatience = RunLoop::kNoTimer;
    // Replaced once a request goes unanswered, so that a late answer finds nobody.
    xcb_window_t m_nReader = XCB_NONE;
    // The window that was last told of the drag, and what its view answered.
    int m_nWindowNumber = 0;
    DragOperation m_nAccepted = kDragOperationNone;
    uint64_t m_nSourceOperations = kDragOperationNone;
};

} // namespace platform
