/*
 * Plays the source side of an XDND drag on an X connection of its own. The test's thread calls
 * MoveTo, Leave and Drop, which send client messages to m_nTarget; the thread that runs Serve
 * hands data requests to Provide, sends further pieces through SendNextPiece and turns the replies
 * into m_Answers. Both threads use the one connection, but m_nTarget and m_nIcon belong to the
 * caller's side and m_Transfers to the serving side, so m_Mutex guards just the answers.
 */
#include "tests/ui/native/DragSource.h"
#include "tests/support/SelectionAnswer.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <utility>

namespace
{

// Sent in XdndEnter, and also the least that a window must state in XdndAware to be found as a
// target.
constexpr uint32_t kVersion = 5;
constexpr int kVersionShift = 24;
constexpr uint32_t kHasMoreTypes = 1;
constexpr int kTypesInEnter = 3;

// Frees an xcb reply, which the library allocates with malloc and returns as null on failure. Keep
// it local and uncopied, as a copy would free the same reply again.
template <class T>
struct Reply
{
    T* reply;
    ~Reply() { std::free(reply); }
    T* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

} // namespace

DragSource::DragSource(std::map<std::string, std::string> offers, size_t pieceSize)
    : m_Offers(std::move(offers)), m_nPieceSize(pieceSize), m_pConnection(xcb_connect(nullptr, nullptr))
{
    m_nRoot = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data->root;
    m_nWindow = xcb_generate_id(m_pConnection);
    xcb_create_window(m_pConnection, XCB_COPY_FROM_PARENT, m_nWindow, m_nRoot, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    std::vector<uint32_t> types;
    for (const auto& [type, data] : m_Offers)
        types.push_back(Atom(type));
    // The types stand in map order, which is by byte, so capitals come first. A target needs this
    // list when there are more types than XdndEnter holds.
    xcb_change_property(m_pConnection, XCB_PROP_MODE_REPLACE, m_nWindow, Atom("XdndTypeList"), XCB_ATOM_ATOM, 32,
                        types.size(), types.data());
    xcb_set_selection_owner(m_pConnection, m_nWindow, Atom("XdndSelection"), XCB_CURRENT_TIME);
    xcb_flush(m_pConnection);
    m_Thread = std::thread([this] { Serve(); });
}

DragSource::~DragSource()
{
    m_bStopping = true;
    // Serve waits for 20 ms at most, so it soon sees the flag. It must have ended before the
    // connection it reads is closed.
    m_Thread.join();
    xcb_disconnect(m_pConnection);
}

xcb_atom_t DragSource::Atom(const std::string& name) const
{
    const Reply<xcb_intern_atom_reply_t> reply = {
        xcb_intern_atom_reply(m_pConnection, xcb_intern_atom(m_pConnection, false, name.size(), name.data()), nullptr)};
    return reply ? reply->atom : XCB_NONE;
}

std::string DragSource::NameOf(xcb_atom_t atom) const
{
    // A refusal carries no action, which so becomes an empty name in an Answer.
    if (atom == XCB_NONE)
        return {};
    const Reply<xcb_get_atom_name_reply_t> reply = {
        xcb_get_atom_name_reply(m_pConnection, xcb_get_atom_name(m_pConnection, atom), nullptr)};
    return reply ? std::string(xcb_get_atom_name_name(reply.reply), xcb_get_atom_name_name_length(reply.reply))
                 : std::string();
}

// The outermost window there that has said so, as the window manager's frame has not.
xcb_window_t DragSource::FindTarget(KXPoint point) const
{
    xcb_window_t window = m_nRoot;
    while (true)
    {
        // Each step asks which child of the window holds the point and goes one level down, until
        // a window is aware or there is no child left.
        const Reply<xcb_translate_coordinates_reply_t> step = {xcb_translate_coordinates_reply(
            m_pConnection, xcb_translate_coordinates(m_pConnection, m_nRoot, window, point.x, point.y), nullptr)};
        if (!step || step->child == XCB_NONE)
            return XCB_NONE;
        window = step->child;
        const Reply<xcb_get_property_reply_t> aware = {xcb_get_property_reply(
            m_pConnection, xcb_get_property(m_pConnection, false, window, Atom("XdndAware"), XCB_ATOM_ATOM, 0, 1),
            nullptr)};
        if (aware && xcb_get_property_value_length(aware.reply) == 4 &&
            *static_cast<uint32_t*>(xcb_get_property_value(aware.reply)) >= kVersion)
            return window;
    }
}

bool DragSource::FindsTarget(KXPoint point)
{
    return FindTarget(point) != XCB_NONE;
}

void DragSource::Send(const std::string& type, std::vector<uint32_t> words) const
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_nTarget;
    message.type = Atom(type);
    // With the source window first, four more words fit; XdndEnter with three types fills them.
    words.insert(words.begin(), m_nWindow);
    std::copy(words.begin(), words.end(), message.data.data32);
    char wire[32] = {};
    std::memcpy(wire, &message, sizeof message);
    xcb_send_event(m_pConnection, false, m_nTarget, XCB_EVENT_MASK_NO_EVENT, wire);
    xcb_flush(m_pConnection);
}

void DragSource::HoldPointer()
{
    constexpr uint16_t kIconSize = 24;
    const Reply<xcb_grab_pointer_reply_t> grab = {xcb_grab_pointer_reply(
        m_pConnection,
        xcb_grab_pointer(m_pConnection, false, m_nRoot, XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_RELEASE,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr)};
    if (!grab || grab->status != XCB_GRAB_STATUS_SUCCESS)
        throw std::runtime_error("the pointer could not be held");
    m_nIcon = xcb_generate_id(m_pConnection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data;
    // In the order of the mask's bits: the background, then override-redirect, which keeps the
    // window manager from framing or placing the picture.
    const uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(m_pConnection, XCB_COPY_FROM_PARENT, m_nIcon, m_nRoot, 0, 0, kIconSize, kIconSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(m_pConnection, m_nIcon);
    xcb_flush(m_pConnection);
}

void DragSource::ReleasePointer()
{
    xcb_destroy_window(m_pConnection, m_nIcon);
    m_nIcon = XCB_NONE;
    xcb_ungrab_pointer(m_pConnection, XCB_CURRENT_TIME);
    xcb_flush(m_pConnection);
}

void DragSource::MoveTo(KXPoint point, const std::string& action)
{
    if (m_nIcon != XCB_NONE)
    {
        // Keeps the picture off the point itself, where FindTarget would otherwise find it instead
        // of the window below: for (100, 50) it sits at (104, 54).
        constexpr int kIconOffset = 4;
        const uint32_t place[] = {static_cast<uint32_t>(point.x + kIconOffset),
                                  static_cast<uint32_t>(point.y + kIconOffset)};
        xcb_configure_window(m_pConnection, m_nIcon, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    }
    const xcb_window_t target = FindTarget(point);
    if (target != m_nTarget)
    {
        if (m_nTarget != XCB_NONE)
            Leave();
        m_nTarget = target;
        // With four offers this is 0x05000001, and the loop stops once three types have followed
        // it.
        std::vector<uint32_t> words = {kVersion << kVersionShift |
                                       (m_Offers.size() > kTypesInEnter ? kHasMoreTypes : 0)};
        for (auto offer = m_Offers.begin(); offer != m_Offers.end() && words.size() <= kTypesInEnter; ++offer)
            words.push_back(Atom(offer->first));
        Send("XdndEnter", words);
    }
    // X goes in the upper half and y in the lower: (215, 217) becomes 0x00D700D9. The 16-bit cast
    // keeps a negative y from spilling into x.
    Send("XdndPosition",
         {0, static_cast<uint32_t>(point.x) << 16 | static_cast<uint16_t>(point.y), XCB_CURRENT_TIME, Atom(action)});
}

void DragSource::Leave()
{
    Send("XdndLeave", {});
    m_nTarget = XCB_NONE;
}

void DragSource::Drop()
{
    Send("XdndDrop", {0, XCB_CURRENT_TIME});
}

std::vector<DragSource::Answer> DragSource::TakeAnswers()
{
    const std::lock_guard lock(m_Mutex);
    return std::exchange(m_Answers, {});
}

void DragSource::Provide(const xcb_selection_request_event_t& request)
{
    const auto offer = m_Offers.find(NameOf(request.target));
    // A type that was not offered is refused; a value of up to one piece goes out whole.
    if (offer == m_Offers.end() || offer->second.size() <= m_nPieceSize)
    {
        test::AnswerSelectionRequest(
            m_pConnection, request,
            offer == m_Offers.end() ? std::nullopt : std::optional<std::string_view>(offer->second), request.target);
        return;
    }
    // The requestor asks for each piece by deleting the last.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Asked for before INCR is written, or a quick deletion could go unnoticed.
    xcb_change_window_attributes(m_pConnection, request.requestor, XCB_CW_EVENT_MASK, &events);
    const auto size = static_cast<uint32_t>(offer->second.size());
    xcb_change_property(m_pConnection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, Atom("INCR"), 32, 1,
                        &size);
    // The rest is a view into m_Offers, which is const and outlives the transfer.
    m_Transfers.push_back({request.requestor, request.property, request.target, offer->second});
    test::NotifySelectionRequest(m_pConnection, request, /*given=*/true);
}

// Each deletion brings one piece, and an empty one marks the end: 10000 bytes at 4096 go as 4096,
// 4096, 1808 and 0. The requestor deletes the empty one too, which the ended flag keeps from
// starting anything more.
void DragSource::SendNextPiece(const xcb_property_notify_event_t& change)
{
    for (Transfer& transfer : m_Transfers)
    {
        if (transfer.ended || change.state != XCB_PROPERTY_DELETE || change.window != transfer.requestor ||
            change.atom != transfer.property)
            continue;
        const std::string_view piece = transfer.rest.substr(0, m_nPieceSize);
        transfer.rest.remove_prefix(piece.size());
        transfer.ended = piece.empty();
        xcb_change_property(m_pConnection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type,
                            8, piece.size(), piece.data());
        xcb_flush(m_pConnection);
    }
}

void DragSource::Serve()
{
    while (!m_bStopping)
    {
        pollfd socket = {xcb_get_file_descriptor(m_pConnection), POLLIN, 0};
        // The caller's thread may pull events into xcb's queue while it waits for a reply, where
        // poll does not see them; the timeout gets them handled anyway.
        poll(&socket, 1, 20);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_pConnection))
        {
            const int type = event->response_type & 0x7F;
            if (type == XCB_SELECTION_REQUEST)
                ++m_nRequests;
            if (type == XCB_SELECTION_REQUEST && m_bAnswers)
                Provide(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            if (type == XCB_PROPERTY_NOTIFY)
                SendNextPiece(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            if (type == XCB_CLIENT_MESSAGE)
            {
                const auto& message = *reinterpret_cast<xcb_client_message_event_t*>(event);
                const std::string name = NameOf(message.type);
                const uint32_t* words = message.data.data32;
                const std::lock_guard lock(m_Mutex);
                // XdndStatus has the action in its fifth word and XdndFinished in its third; the
                // lowest bit of the second word tells acceptance in both.
                if (name == "XdndStatus")
                    m_Answers.push_back({"status", (words[1] & 1) != 0, NameOf(words[4])});
                else if (name == "XdndFinished")
                    m_Answers.push_back({"finished", (words[1] & 1) != 0, NameOf(words[2])});
            }
            std::free(event);
        }
    }
}
