#pragma once

#include "platform/Pasteboard.h"
#include "platform/xcb/Connection.h"

#include <set>

namespace platform
{

// The CLIPBOARD selection, as its owner and as a reader. Long texts travel in pieces.
class Selection
{
public:
    explicit Selection(Connection& connection);

    bool Set(ClipboardContents contents);
    void Clear();
    ClipboardContents Get();
    std::optional<std::string> GetText();
    std::optional<std::string> GetHtml();

    // The value of a selection as a target, from whichever program owns it. Nothing when it has none, or the owner does
    // not answer in time.
    std::optional<Property> Convert(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time);

    void HandleRequest(const xcb_selection_request_event_t& request);
    // An answer that came after we had given up on it.
    void HandleLateAnswer(const xcb_selection_notify_event_t& answer);
    void HandlePropertyChange(const xcb_property_notify_event_t& change);
    // False when the event is not the notice that a selection has changed hands.
    bool HandleOwnerChange(const xcb_generic_event_t& event);

private:
    struct Transfer
    {
        std::shared_ptr<const std::string> text;
        xcb_atom_t type = XCB_NONE;
        size_t sent = 0;
    };

    bool IsOwner() const;
    xcb_timestamp_t GetServerTime();
    const ClipboardContents* GetOwnContents();
    bool Answer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
    bool AnswerEach(xcb_window_t requestor, xcb_atom_t property);
    void Follow(xcb_atom_t selection);
    void RememberSilentOwner(xcb_atom_t selection, xcb_window_t owner);
    void ForgetOwnersThatChanged();
    std::optional<std::string> Fetch(xcb_atom_t target);
    std::optional<Property> FetchPieces();
    bool WaitForNewValue(int timeoutMilliseconds);

    Connection& m_Connection;
    const xcb_atom_t m_nClipboard;
    const xcb_atom_t m_nUtf8;
    const xcb_atom_t m_nMailbox;
    const xcb_window_t m_nWindow;
    std::shared_ptr<const ClipboardContents> m_pContents;
    // The first text as others are given it.
    std::shared_ptr<const std::string> m_pServedText;
    // That text in Latin-1, where it has no character outside it.
    std::shared_ptr<const std::string> m_pServedLatin1;
    xcb_timestamp_t m_nOwnedSince = XCB_CURRENT_TIME;
    // By selection, the owner that let a request time out and has not answered it since, until the selection changes
    // hands. Without the server's notices of that an owner is not remembered, because its id may pass to another.
    std::map<xcb_atom_t, xcb_window_t> m_mapSilentOwners;
    int m_nOwnerChangeEvent = -1;
    std::set<xcb_atom_t> m_FollowedSelections;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> m_mapTransfers;
};

} // namespace platform
