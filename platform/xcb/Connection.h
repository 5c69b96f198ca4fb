#pragma once

#include "platform/Window.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <xcb/xcb.h>

struct xcb_cursor_context_t;

namespace platform
{

class DropTarget;
class Keymap;
class Marker;
class Selection;

struct Free
{
    void operator()(void* memory) const { std::free(memory); }
};

// A reply or an event; null when the request failed.
template <class T>
using Reply = std::unique_ptr<T, Free>;
using XEvent = Reply<xcb_generic_event_t>;

inline int TypeOf(const xcb_generic_event_t& event)
{
    constexpr int kSentByClient = 0x80;
    return event.response_type & ~kSentByClient;
}

template <class T>
const T& As(const xcb_generic_event_t& event)
{
    return reinterpret_cast<const T&>(event);
}

struct Property
{
    xcb_atom_t type = XCB_NONE;
    std::string bytes;

    std::vector<uint32_t> Words() const;
};

// The connection to the X server, with what exists once for each.
class Connection
{
public:
    // Any thread. Connects on first use; null without a display.
    static Connection* Get();
    static Connection* GetExisting();
    static void Close();

    explicit Connection(xcb_connection_t* connection, xcb_screen_t& screen);
    ~Connection();

    operator xcb_connection_t*() const { return m_pConnection; }
    const xcb_screen_t& GetScreen() const { return m_Screen; }
    xcb_window_t GetRoot() const { return m_Screen.root; }
    double GetScale() const { return m_dScale; }
    xcb_gcontext_t GetGraphicsContext() const { return m_nGraphicsContext; }
    xcb_cursor_t GetCursor(Cursor cursor);
    Keymap& GetKeymap() { return *m_pKeymap; }
    Marker& GetMarker() { return *m_pMarker; }
    Selection& GetSelection();
    // Null before the first use.
    Selection* FindSelection() const { return m_pSelection.get(); }
    // True when the event was the screen saver's.
    bool HandleScreenSaverEvent(const xcb_generic_event_t& event);
    bool IsScreenSaverOn() const { return m_bScreenSaverOn; }
    std::optional<int64_t> GetScreenSaverEnd() const;
    DropTarget& GetDropTarget();

    // Any thread. Sends a request and waits for its reply.
    template <class Request, class Answer, class... Arguments>
    auto Ask(Request request, Answer answer, Arguments... arguments) const
    {
        xcb_generic_error_t* error = nullptr;
        auto* reply = answer(m_pConnection, request(m_pConnection, arguments...), &error);
        std::free(error);
        NoteRead();
        return Reply<std::remove_pointer_t<decltype(reply)>>(reply);
    }

    // Any thread. The name must be a literal.
    xcb_atom_t Atom(std::string_view name);
    Property GetProperty(xcb_window_t window, xcb_atom_t name, bool remove = false) const;
    void SetProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, std::string_view bytes) const;
    void SetProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, const std::vector<uint32_t>& words) const;
    // Marks a request to the window manager as the application's own, not a pager's.
    static constexpr uint32_t kFromApplication = 1;
    void TellWindowManager(xcb_window_t window, std::string_view request, const std::vector<uint32_t>& words);
    void TellWindowManagerOfWithdrawal(xcb_window_t window) const;

    // Null when none has arrived. Of a run of pointer moves only the last is given.
    XEvent TakeEvent();
    // Waits for an event of a kind and leaves the others in their order. Null when the time ran out.
    XEvent WaitForEvent(const std::function<bool(const xcb_generic_event_t&)>& wanted, int timeoutMilliseconds);

    // Every event is sent at full length, which most of the records fall short of.
    template <class Record>
    void SendEvent(xcb_window_t destination, uint32_t eventMask, const Record& record) const
    {
        char wire[32] = {};
        static_assert(sizeof record <= sizeof wire);
        std::memcpy(wire, &record, sizeof record);
        xcb_send_event(m_pConnection, false, destination, eventMask, wire);
    }

private:
    void ReadEvents();
    static void NoteRead();

    xcb_connection_t* const m_pConnection;
    const xcb_screen_t& m_Screen;
    double m_dScale = 1;
    xcb_gcontext_t m_nGraphicsContext;
    std::deque<XEvent> m_Events;
    std::map<std::string_view, xcb_atom_t> m_mapAtoms;
    xcb_cursor_context_t* m_pCursorTheme = nullptr;
    std::map<Cursor, xcb_cursor_t> m_mapCursors;
    std::unique_ptr<Keymap> m_pKeymap;
    std::unique_ptr<Marker> m_pMarker;
    std::unique_ptr<Selection> m_pSelection;
    int m_nScreenSaverEvent = -1;
    std::atomic<bool> m_bScreenSaverOn = false;
    std::atomic<bool> m_bScreenSaverHasRun = false;
    // On the run loop's clock.
    std::atomic<int64_t> m_nScreenSaverEnd = 0;
    std::unique_ptr<DropTarget> m_pDropTarget;
};

} // namespace platform
