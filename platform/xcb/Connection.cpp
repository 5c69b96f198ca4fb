/*
 * Opens the one X connection of the process on first use and carries properties, messages and
 * events over it. Get publishes the object through an atomic pointer once its constructor has
 * finished, and Close takes the pointer back before deleting it. ReadEvents moves whatever has
 * arrived into m_Events; TakeEvent hands it out from the front, while WaitForEvent picks one event
 * from anywhere in that queue. Waiting for a reply can take events off the socket too, so Ask
 * wakes the run loop afterwards. Cursors, atoms, the Selection and the DropTarget are made when
 * first asked for and then kept.
 */
#include "platform/xcb/Connection.h"

#include "platform/RunLoop.h"
#include "platform/xcb/DropTarget.h"
#include "platform/xcb/EventSource.h"
#include "platform/xcb/Keymap.h"
#include "platform/xcb/Marker.h"
#include "platform/xcb/Selection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <poll.h>
#include <xcb/screensaver.h>
#include <xcb/xcb_cursor.h>

namespace platform
{
namespace
{

// An event sent to the root with this mask reaches the clients that selected either kind there, as
// a window manager does.
constexpr uint32_t kWindowManagerEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
// A property or message gives the width in bits of each of its items.
constexpr uint8_t kByteItems = 8;
constexpr uint8_t kWordItems = 32;

std::atomic<Connection*> g_pConnection = nullptr;
std::mutex g_ConnectMutex;
std::mutex g_AtomMutex;

// Stops at the last screen when the number is too high: 3 with two screens gives the second.
xcb_screen_t& FindScreen(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; number > 0 && screens.rem > 1; --number)
        xcb_screen_next(&screens);
    return *screens.data;
}

// Surfaces go to the server as they are, which takes eight bits for each colour.
bool HasTrueColor(const xcb_screen_t& screen)
{
    constexpr uint8_t kColorDepth = 24, kColorAndAlphaDepth = 32;
    return screen.root_depth == kColorDepth || screen.root_depth == kColorAndAlphaDepth;
}

double ScaleFromResources(const std::string& resources)
{
    // The newline ties the match to the start of a line, and the one put before the resources lets
    // the first line match too. 120 dpi gives 1.25 and 100 dpi rounds to 1; a value that is no
    // number reads as 0 and is raised to 1.
    constexpr std::string_view kName = "\nXft.dpi:";
    constexpr double kDesignDpi = 96, kSteps = 4, kLargestScale = 8;
    const std::string lines = '\n' + resources;
    const size_t at = lines.find(kName);
    if (at == std::string::npos)
        return 1;
    const auto dpi = static_cast<double>(std::strtol(lines.c_str() + at + kName.size(), nullptr, 10));
    return std::clamp(std::round(dpi / kDesignDpi * kSteps) / kSteps, 1.0, kLargestScale);
}

const char* CursorName(Cursor cursor)
{
    // Indexed by the value of Cursor, so the order must follow that enum and a new cursor needs
    // its name here.
    static constexpr const char* kNames[] = {"left_ptr",          "xterm", "hand1", "sb_h_double_arrow",
                                             "sb_v_double_arrow", "hand2"};
    return kNames[static_cast<size_t>(cursor)];
}

} // namespace

std::vector<uint32_t> Property::Words() const
{
    // Bytes that do not fill a word are dropped: 10 bytes give 2 words. Copying avoids reading the
    // string's bytes through a pointer of another type.
    std::vector<uint32_t> words(bytes.size() / sizeof(uint32_t));
    if (!words.empty())
        std::memcpy(words.data(), bytes.data(), words.size() * sizeof(uint32_t));
    return words;
}

Connection* Connection::Get()
{
    if (Connection* existing = g_pConnection)
        return existing;

    // Looked at again under the lock, since another thread may have connected in the meantime. A
    // failure is not remembered, so the next call tries again.
    const std::lock_guard lock(g_ConnectMutex);
    if (g_pConnection)
        return g_pConnection;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // The error must be checked first, as a failed connection has no setup to find a screen in. It
    // still has to be released with xcb_disconnect.
    if (xcb_connection_has_error(connection) || !HasTrueColor(FindScreen(connection, screenNumber)))
    {
        xcb_disconnect(connection);
        return nullptr;
    }
    // Stored before the calls below, so that a Get from within them returns early instead of
    // locking the mutex a second time. The screen is part of the connection's setup data and lives
    // as long as the connection.
    g_pConnection = new Connection(connection, FindScreen(connection, screenNumber));
    EventSource::Get();
    RunLoop::Wake();
    return g_pConnection;
}

Connection* Connection::GetExisting()
{
    return g_pConnection;
}

void Connection::Close()
{
    delete g_pConnection.exchange(nullptr);
}

Connection::Connection(xcb_connection_t* connection, xcb_screen_t& screen)
    : m_pConnection(connection), m_Screen(screen), m_nGraphicsContext(xcb_generate_id(connection))
{
    // Without this, copying between drawables with this context would bring an exposure event for
    // each copy.
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, m_nGraphicsContext, screen.root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    m_dScale = ScaleFromResources(GetProperty(screen.root, XCB_ATOM_RESOURCE_MANAGER).bytes);
    m_pKeymap = std::make_unique<Keymap>(*this);
    m_pMarker = std::make_unique<Marker>(*this);
    // Without a theme the connection still works; GetCursor then answers XCB_NONE.
    if (xcb_cursor_context_new(connection, &screen, &m_pCursorTheme) < 0)
        m_pCursorTheme = nullptr;

    // Without the extension m_nScreenSaverEvent stays -1, which no event type equals, so
    // HandleScreenSaverEvent takes nothing.
    const xcb_query_extension_reply_t* saver = xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (saver && saver->present)
    {
        m_nScreenSaverEvent = saver->first_event + XCB_SCREENSAVER_NOTIFY;
        // Selected before the state is asked for, so that a change after the answer still arrives
        // as an event.
        xcb_screensaver_select_input(connection, screen.root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
        const auto info = Ask(xcb_screensaver_query_info, xcb_screensaver_query_info_reply, screen.root);
        m_bScreenSaverOn = info && info->state == XCB_SCREENSAVER_STATE_ON;
        m_bScreenSaverHasRun = m_bScreenSaverOn.load();
    }
}

bool Connection::HandleScreenSaverEvent(const xcb_generic_event_t& event)
{
    if (TypeOf(event) != m_nScreenSaverEvent)
        return false;
    // Anything but off counts as on, including a notice that the saver cycles.
    const bool on = As<xcb_screensaver_notify_event_t>(event).state != XCB_SCREENSAVER_STATE_OFF;
    // Only a change from on to off sets the time: a second off notice leaves the first one's time
    // in place.
    if (m_bScreenSaverOn.exchange(on) && !on)
        m_nScreenSaverEnd = RunLoop::Now();
    m_bScreenSaverHasRun = m_bScreenSaverHasRun || on;
    return true;
}

std::optional<int64_t> Connection::GetScreenSaverEnd() const
{
    // Empty while the saver is on as well as when it has never run; IsScreenSaverOn tells the two
    // apart.
    return m_bScreenSaverHasRun && !m_bScreenSaverOn ? std::optional(m_nScreenSaverEnd.load()) : std::nullopt;
}

Connection::~Connection()
{
    // Freed while the connection it was made on is still open.
    if (m_pCursorTheme)
        xcb_cursor_context_free(m_pCursorTheme);
    xcb_disconnect(m_pConnection);
}

xcb_cursor_t Connection::GetCursor(Cursor cursor)
{
    // A cursor that could not be loaded stays in the map as XCB_NONE and is not tried again. A
    // window with that cursor shows its parent's.
    const auto [entry, isNew] = m_mapCursors.try_emplace(cursor, XCB_NONE);
    if (isNew && m_pCursorTheme)
        entry->second = xcb_cursor_load_cursor(m_pCursorTheme, CursorName(cursor));
    return entry->second;
}

Selection& Connection::GetSelection()
{
    if (!m_pSelection)
        m_pSelection = std::make_unique<Selection>(*this);
    return *m_pSelection;
}

DropTarget& Connection::GetDropTarget()
{
    if (!m_pDropTarget)
        m_pDropTarget = std::make_unique<DropTarget>(*this);
    return *m_pDropTarget;
}

// Waiting for a reply also reads events, and the main thread may be asleep on the socket that held them.
void Connection::NoteRead()
{
    RunLoop::Wake();
}

xcb_atom_t Connection::Atom(std::string_view name)
{
    // Held through the round trip, so that a second thread asking for the same name waits for the
    // atom instead of finding the XCB_NONE put in first. The map's keys point at the caller's
    // characters, which is why the name must be a literal.
    const std::lock_guard lock(g_AtomMutex);
    const auto [entry, isNew] = m_mapAtoms.try_emplace(name, XCB_NONE);
    if (isNew)
    {
        if (const auto reply = Ask(xcb_intern_atom, xcb_intern_atom_reply, false, name.size(), name.data()))
            entry->second = reply->atom;
    }
    return entry->second;
}

Property Connection::GetProperty(xcb_window_t window, xcb_atom_t name, bool remove) const
{
    // The length is asked for in words of four bytes. This limit is just under 2 GiB, so a
    // property comes whole in one reply and its size in bytes still fits 32 bits.
    constexpr uint32_t kAllWords = UINT32_MAX / 8;
    const auto reply = Ask(xcb_get_property, xcb_get_property_reply, remove, window, name, XCB_ATOM_ANY, 0, kAllWords);
    // The result looks the same as for a property that is not set: type XCB_NONE and no bytes.
    if (!reply)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {reply->type, std::string(bytes, xcb_get_property_value_length(reply.get()))};
}

void Connection::SetProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::string_view bytes) const
{
    xcb_change_property(m_pConnection, XCB_PROP_MODE_REPLACE, window, name, type, kByteItems, bytes.size(),
                        bytes.data());
}

void Connection::SetProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                             const std::vector<uint32_t>& words) const
{
    // The length counts items, not bytes: three words are 3 here, though they take 12 bytes.
    xcb_change_property(m_pConnection, XCB_PROP_MODE_REPLACE, window, name, type, kWordItems, words.size(),
                        words.data());
}

void Connection::TellWindowManager(xcb_window_t window, std::string_view request, const std::vector<uint32_t>& words)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = kWordItems;
    message.window = window;
    message.type = Atom(request);
    // A message holds five words, so no more may be given; those left out stay 0.
    std::copy(words.begin(), words.end(), message.data.data32);
    SendEvent(GetRoot(), kWindowManagerEvents, message);
}

void Connection::TellWindowManagerOfWithdrawal(xcb_window_t window) const
{
    // ICCCM asks for this notice on withdrawal, since a window that is already unmapped, such as a
    // minimized one, causes no real one.
    xcb_unmap_notify_event_t notice = {};
    notice.response_type = XCB_UNMAP_NOTIFY;
    notice.event = GetRoot();
    notice.window = window;
    SendEvent(GetRoot(), kWindowManagerEvents, notice);
}

void Connection::ReadEvents()
{
    // Requests may still sit in the output buffer, and the events they lead to would never come.
    xcb_flush(m_pConnection);
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_pConnection))
        m_Events.emplace_back(event);
}

XEvent Connection::TakeEvent()
{
    ReadEvents();
    // Only moves next to each other at the front are merged, so their order relative to clicks
    // holds: move, move, press, move gives the second move, the press and the last move.
    while (m_Events.size() > 1 && TypeOf(*m_Events[0]) == XCB_MOTION_NOTIFY &&
           TypeOf(*m_Events[1]) == XCB_MOTION_NOTIFY)
        m_Events.pop_front();
    if (m_Events.empty())
        return nullptr;
    XEvent event = std::move(m_Events.front());
    m_Events.pop_front();
    return event;
}

XEvent Connection::WaitForEvent(const std::function<bool(const xcb_generic_event_t&)>& wanted, int timeoutMilliseconds)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMilliseconds);
    while (true)
    {
        // The queue is searched before the time is checked, so even a timeout of 0 finds an event
        // that has already arrived.
        ReadEvents();
        const auto found =
            std::find_if(m_Events.begin(), m_Events.end(), [&](const XEvent& event) { return wanted(*event); });
        if (found != m_Events.end())
        {
            XEvent event = std::move(*found);
            m_Events.erase(found);
            return event;
        }
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(m_pConnection))
            return nullptr;
        // In slices, because another thread's request may take the event off the socket.
        constexpr decltype(left) kSliceMs = 50;
        pollfd socket = {xcb_get_file_descriptor(m_pConnection), POLLIN, 0};
        // With 120 ms left it sleeps at most 50, 50 and 20. The result does not matter, as the
        // next round reads and searches again either way.
        poll(&socket, 1, static_cast<int>(std::min(left, kSliceMs)));
    }
}

} // namespace platform
