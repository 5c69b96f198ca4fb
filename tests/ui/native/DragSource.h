#pragma once

#include "ui/window/WindowTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

// Another program that drags: it offers data of some types to the window under a point of the screen, speaks the
// drag-and-drop protocol of X with it, and serves the data from a thread of its own, as while our loop waits for it.
class DragSource
{
public:
    struct Answer
    {
        std::string message;
        bool accepted = false;
        std::string action;

        bool operator==(const Answer&) const = default;
        friend void PrintTo(const Answer& answer, std::ostream* out)
        {
            *out << answer.message << (answer.accepted ? " accepted " : " refused ") << answer.action;
        }
    };

    // By type, such as "text/uri-list". A value longer than a piece is sent in pieces of that size.
    explicit DragSource(std::map<std::string, std::string> offers, size_t pieceSize = SIZE_MAX);
    DragSource(const DragSource&) = delete;
    ~DragSource();

    // As a program does while the user drags: it takes the pointer, so that no other window hears of its moves, and
    // shows a picture of what is dragged beside the pointer, which MoveTo moves.
    void HoldPointer();
    void ReleasePointer();

    // Enters the window that takes drops there, if it is not the last one, and tells it the position.
    void MoveTo(KXPoint point, const std::string& action = "XdndActionCopy");
    void Leave();
    void Drop();
    // The statuses and the finish that came back.
    std::vector<Answer> TakeAnswers();
    // Whether the window under the point has said that it takes drops.
    bool FindsTarget(KXPoint point);
    // From now on, requests for the data are taken and never answered, as by a program that hangs.
    void StopAnswering() { m_bAnswers = false; }
    // How often the data has been asked for.
    int GetRequests() const { return m_nRequests; }

private:
    xcb_atom_t Atom(const std::string& name) const;
    std::string NameOf(xcb_atom_t atom) const;
    xcb_window_t FindTarget(KXPoint point) const;
    void Send(const std::string& type, std::vector<uint32_t> words) const;
    void Serve();
    void Provide(const xcb_selection_request_event_t& request);
    void SendNextPiece(const xcb_property_notify_event_t& change);

    struct Transfer
    {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        xcb_atom_t type = XCB_NONE;
        std::string_view rest;
        bool ended = false;
    };

    const std::map<std::string, std::string> m_Offers;
    const size_t m_nPieceSize;
    std::vector<Transfer> m_Transfers;
    xcb_connection_t* const m_pConnection;
    xcb_window_t m_nRoot = XCB_NONE;
    xcb_window_t m_nWindow = XCB_NONE;
    xcb_window_t m_nTarget = XCB_NONE;
    xcb_window_t m_nIcon = XCB_NONE;

    std::mutex m_Mutex;
    std::vector<DragSource::Answer> m_Answers;
    std::atomic<bool> m_bAnswers = true;
    std::atomic<int> m_nRequests = 0;
    std::atomic<bool> m_bStopping = false;
    std::thread m_Thread;
};
