/*
 * Keeps one X window in step with the server and the window manager, from creation through
 * showing, moving, state changes and painting to its destruction. Requests that the window manager
 * may alter are followed by a mark; until it returns or a timer runs out, reports of frame and
 * state are ignored, and CatchUp then reads both afresh. A new size, requested or reported, passes
 * through AdoptRect, which drops the pixel buffer and marks the whole window for Paint. A locked
 * registry maps numbers and X ids to open windows, and code that may close a window looks its
 * number up again afterwards.
 */
#include "platform/xcb/XWindow.h"

#include "platform/View.h"
#include "platform/xcb/DropTarget.h"
#include "platform/xcb/EventSource.h"
#include "platform/xcb/KeyFocus.h"

#include <algorithm>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <xcb/shape.h>
#include <xcb/xcb_icccm.h>

namespace platform
{
namespace
{

constexpr int kLargestExtent = 16384;
constexpr uint32_t kBlankPixel = 0xFFF0F0F0;

// The open windows, oldest first. Numbers count up from 1 and are not reused, so a stale number
// finds nothing and a higher number means a younger window.
struct Registry
{
    std::mutex mutex;
    std::vector<XWindow*> windows;
    int lastNumber = 0;

    // Does not lock: the caller must already hold the mutex, which is not recursive.
    template <class Field, class Value>
    XWindow* Find(Field field, Value value) const
    {
        const auto found =
            std::find_if(windows.begin(), windows.end(), [&](XWindow* each) { return each->*field == value; });
        return found == windows.end() ? nullptr : *found;
    }
};

// Never destroyed, for the sake of windows that static objects hold.
Registry& TheRegistry()
{
    static Registry* const registry = new Registry;
    return *registry;
}

} // namespace

std::vector<XWindow*> XWindow::GetAll()
{
    // Hands out a copy, so that a loop over it may open or close windows and call the other
    // lookups without holding the lock.
    const std::lock_guard lock(TheRegistry().mutex);
    return TheRegistry().windows;
}

XWindow* XWindow::FromNumber(int number)
{
    const std::lock_guard lock(TheRegistry().mutex);
    return TheRegistry().Find(&XWindow::m_nNumber, number);
}

XWindow* XWindow::FromId(xcb_window_t id)
{
    const std::lock_guard lock(TheRegistry().mutex);
    return TheRegistry().Find(&XWindow::m_nId, id);
}

int XWindow::NumberFromId(xcb_window_t id)
{
    const std::lock_guard lock(TheRegistry().mutex);
    // The number is read under the same lock as the lookup, so the window cannot leave the
    // registry between the two.
    const XWindow* window = TheRegistry().Find(&XWindow::m_nId, id);
    return window ? window->m_nNumber : Window::kNoWindow;
}

void XWindow::Open(const Rect& frame, uint32_t styleMask)
{
    Connection* connection = Connection::Get();
    // On this return m_pConnection stays null and the window is not registered; the other methods
    // take that null to mean closed.
    if (!connection || xcb_connection_has_error(*connection))
        return;
    m_pConnection = connection;
    m_Rect = {frame.x, frame.y, std::clamp(frame.width, 0, kLargestExtent),
              std::clamp(frame.height, 0, kLargestExtent)};
    m_nStyleMask = styleMask;
    m_nId = xcb_generate_id(*connection);

    constexpr uint32_t kEvents = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                 XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_EXPOSURE |
                                 XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The values must stand in the order of the bits in the mask, lowest first, whatever order the
    // mask is written in below. North-west gravity lets the server keep the old pixels in place
    // when the size changes.
    const uint32_t attributes[] = {XCB_GRAVITY_NORTH_WEST, !IsManaged(), kEvents, connection->GetCursor(m_Cursor)};
    const Rect rect = GetServerRect();
    xcb_create_window(*connection, XCB_COPY_FROM_PARENT, m_nId, connection->GetRoot(), rect.x, rect.y, rect.width,
                      rect.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, attributes);
    connection->GetDropTarget().Announce(m_nId);

    const std::lock_guard lock(TheRegistry().mutex);
    // Registered last, when the id and the connection are set, so a lookup cannot find a
    // half-opened window.
    m_nNumber = ++TheRegistry().lastNumber;
    TheRegistry().windows.push_back(this);
}

void XWindow::Close()
{
    if (!m_pConnection)
        return;
    Hide();
    for (XWindow* child : GetAll())
    {
        if (child->m_pParent != this)
            continue;
        // The server destroys inner windows along with their parent, so the children are moved out
        // to the root first. Hidden before that, they are not shown again by SetParentAndStyle and
        // remain open as top-level windows.
        child->Hide();
        child->SetParentAndStyle(nullptr, child->m_nStyleMask);
    }
    {
        const std::lock_guard lock(TheRegistry().mutex);
        // From here FromNumber no longer finds the window, which is how Paint and PerformClose
        // learn that it was closed under them.
        std::erase(TheRegistry().windows, this);
    }
    KeyFocus::Get().Withdraw(*this);
    EventSource::Get().EndCapture(*this);
    xcb_destroy_window(*m_pConnection, m_nId);
    xcb_flush(*m_pConnection);
    m_pConnection = nullptr;
    m_pParent = nullptr;
    m_pPixels.reset();
}

// Finds the window that should take the user's attention in place of this one: a visible modal
// window owned by something in the same top level, then one that is modal to that, and so on. If 5
// is modal to 3 and 8 to 5, asking 3 gives 8. The top-level number rises at each step, so the
// recursion ends.
XWindow& XWindow::GetModalFront()
{
    const int topLevel = GetTopLevel().m_nNumber;
    for (XWindow* other : GetAll())
    {
        // An owner is older than what it owns, which also rules out a ring.
        XWindow* owner = other->m_bModal && other->m_bVisible ? FromNumber(other->m_nOwnerNumber) : nullptr;
        if (owner && owner->GetTopLevel().m_nNumber == topLevel && other->GetTopLevel().m_nNumber > topLevel)
            return other->GetModalFront();
    }
    return *this;
}

// The server knows no empty window, and has 16 bits for a coordinate.
Rect XWindow::GetServerRect() const
{
    // An empty window is thus 1x1 on the server while m_Rect keeps its zero, and an x of 40000 is
    // sent as 32767.
    return {std::clamp<int>(m_Rect.x, INT16_MIN, INT16_MAX), std::clamp<int>(m_Rect.y, INT16_MIN, INT16_MAX),
            std::max(m_Rect.width, 1), std::max(m_Rect.height, 1)};
}

Rect XWindow::GetFrame() const
{
    // m_Rect is relative to the parent, so the parents' positions are added up: a child at (20,
    // 10) in a parent at (100, 50) has its frame at (120, 60).
    const Rect parent = m_pParent ? m_pParent->GetFrame() : Rect();
    return {parent.x + m_Rect.x, parent.y + m_Rect.y, m_Rect.width, m_Rect.height};
}

void XWindow::SetFrame(const Rect& frame)
{
    const Rect parent = m_pParent ? m_pParent->GetFrame() : Rect();
    const Rect wanted = {frame.x - parent.x, frame.y - parent.y, std::clamp(frame.width, 0, kLargestExtent),
                         std::clamp(frame.height, 0, kLargestExtent)};
    if (!m_pConnection || wanted == m_Rect)
        return;

    // The new rectangle is put in place early because WriteSizeHints and GetServerRect read
    // m_Rect.
    const Rect old = std::exchange(m_Rect, wanted);
    const bool needsConsent = IsManaged() && m_bVisible;
    // The hints of a window with a fixed side name its old size as both smallest and largest, and
    // the window manager could hold the resize to that, so they are renewed first.
    if (needsConsent)
        WriteSizeHints();
    const Rect rect = GetServerRect();
    const int32_t values[] = {rect.x, rect.y, rect.width, rect.height};
    xcb_configure_window(*m_pConnection, m_nId,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    if (needsConsent)
        AwaitWindowManager();
    // The old rectangle goes back so that AdoptRect can see whether the size has changed.
    m_Rect = old;
    AdoptRect(wanted);
}

void XWindow::AdoptRect(const Rect& rect)
{
    const Rect old = std::exchange(m_Rect, rect);
    // A mere move keeps the pixels and does not tell the delegate.
    if (old.width == rect.width && old.height == rect.height)
        return;
    m_pPixels.reset();
    m_rectInvalid = {0, 0, rect.width, rect.height};
    UpdateTrackingAreas();
    // Told last, when the new size, the invalid area and the tracking areas already agree, since
    // the delegate may call back into the window.
    if (m_pDelegate)
        m_pDelegate->WindowDidResize();
}

void XWindow::UpdateTrackingAreas() const
{
    if (m_pView)
        m_pView->UpdateTrackingAreas({0, 0, m_Rect.width, m_Rect.height});
}

// Until the window manager has acted, the server still reports older frames and states.
void XWindow::AwaitWindowManager()
{
    // A newer request replaces the older one: the earlier mark no longer matches in HandleMark,
    // and its timer cannot end the new wait too soon.
    StopAwaiting();
    m_nAwaitedMark = m_pConnection->GetMarker().Send();
    // Ends the wait even if the mark does not come back, as otherwise later reports would be
    // ignored for good.
    m_nAwaitTimer = RunLoop::StartTimer(Marker::kPatienceMs, [this] { CatchUp(); });
}

void XWindow::StopAwaiting()
{
    m_nAwaitedMark = Marker::kNoMark;
    RunLoop::StopTimer(std::exchange(m_nAwaitTimer, RunLoop::kNoTimer));
}

void XWindow::HandleMark(int mark)
{
    for (XWindow* window : GetAll())
    {
        if (window->m_nAwaitedMark == mark)
            return window->CatchUp();
    }
}

void XWindow::CatchUp()
{
    // Must come first, because both handlers below return at once while a mark is awaited.
    StopAwaiting();
    HandleStateChange();
    HandleConfigure();
}

// The event itself may be stale, and its coordinates those of the window manager's frame.
void XWindow::HandleConfigure()
{
    if (!IsManaged() || !m_bOnScreen || m_nAwaitedMark != Marker::kNoMark)
        return;
    const auto size = m_pConnection->Ask(xcb_get_geometry, xcb_get_geometry_reply, m_nId);
    // Translating the window's own corner to the root gives the position of the content, even when
    // the window manager has put the window inside a frame.
    const auto place = m_pConnection->Ask(xcb_translate_coordinates, xcb_translate_coordinates_reply, m_nId,
                                          m_pConnection->GetRoot(), 0, 0);
    if (!size || !place)
        return;
    const Rect actual = {place->dst_x, place->dst_y, size->width, size->height};
    // Compared with the server's form of the rectangle, not m_Rect: an empty window is 1x1 there
    // and would otherwise be taken for one that the user had resized.
    if (actual == GetServerRect())
        return;
    KeyFocus::Get().HandleUserMove(*this);
    AdoptRect(actual);
}

void XWindow::SetParentAndStyle(XWindow* parent, uint32_t styleMask)
{
    if (!m_pConnection || (parent == m_pParent && styleMask == m_nStyleMask))
        return;
    const bool visible = m_bVisible, wasManaged = IsManaged();
    // Taken before the parent changes, since the window is to keep its place on the screen. A
    // frame at (300, 200) moved into a parent at (100, 50) gets an m_Rect at (200, 150).
    const Rect frame = GetFrame(), origin = parent ? parent->GetFrame() : Rect();
    Hide();
    // The window manager hands the window back to the root, which would undo a new parent set before that.
    if (wasManaged)
        m_pConnection->GetMarker().Synchronize();

    m_pParent = parent;
    m_nStyleMask = styleMask;
    // The window manager would keep a window maximised that may no longer be.
    m_bZoomed = m_bZoomed && IsResizable();
    m_Rect = {frame.x - origin.x, frame.y - origin.y, frame.width, frame.height};
    // Asked again after the parent and style are set; wasManaged describes the old ones.
    const uint32_t overrideRedirect = !IsManaged();
    const Rect rect = GetServerRect();
    xcb_change_window_attributes(*m_pConnection, m_nId, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_reparent_window(*m_pConnection, m_nId, parent ? parent->m_nId : m_pConnection->GetRoot(), rect.x, rect.y);
    if (visible)
        Show();
}

void XWindow::Show()
{
    if (!m_pConnection)
        return;
    if (!m_bVisible && !m_pParent)
    {
        // The window manager reads these properties when a window asks to be mapped, so they are
        // written before that. A window that is already visible is just raised.
        WriteHints();
        WriteSizeHints();
        WriteStates();
    }
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(*m_pConnection, m_nId, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_map_window(*m_pConnection, m_nId);
    xcb_flush(*m_pConnection);
    m_bVisible = true;
}

void XWindow::Hide()
{
    // The flag is cleared before anything else, so a repeated call does nothing and the visibility
    // checks below already count this window as hidden.
    if (!m_pConnection || !std::exchange(m_bVisible, false))
        return;
    StopAwaiting();
    EventSource::Get().EndCapture(*this);
    m_bMiniaturized = false;
    // Windows inside this one leave the screen with it, so the flag is worked out again for them
    // too.
    for (XWindow* window : GetAll())
        window->m_bOnScreen = window->m_bOnScreen && window->IsVisibleWithParents();
    KeyFocus::Get().Withdraw(*this);
    xcb_unmap_window(*m_pConnection, m_nId);
    // Unmapping tells the window manager nothing of a window that it has minimised, or has yet to show.
    if (IsManaged())
        m_pConnection->TellWindowManagerOfWithdrawal(m_nId);
    xcb_flush(*m_pConnection);
}

void XWindow::HandleAppearance()
{
    if (m_bOnScreen || !IsVisibleWithParents())
        return;
    // The report may be about an earlier showing.
    const auto attributes = m_pConnection->Ask(xcb_get_window_attributes, xcb_get_window_attributes_reply, m_nId);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return;
    m_bOnScreen = true;
    KeyFocus::Get().HandleAppearance(*this);
    HandleConfigure();
}

void XWindow::HandleDisappearance()
{
    const auto attributes = m_pConnection->Ask(xcb_get_window_attributes, xcb_get_window_attributes_reply, m_nId);
    // The report may be older than a later showing, so the server is asked. Without a reply the
    // window counts as gone.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        m_bOnScreen = false;
}

// It closes as if the user had closed it, after the modal window that it owns, and is no longer on the screen. Its top
// level answers for a window inside another.
void XWindow::HandleDestruction()
{
    if (m_pParent)
        return;
    m_bVisible = m_bOnScreen = false;
    // The server has moved the focus away already; the user's own close would give it to the window behind.
    KeyFocus::Get().Withdraw(*this, /*regain=*/true);
    // Closing the modal window runs outside code that may destroy this one, so it is looked up by
    // number before it is closed in turn.
    const int number = m_nNumber;
    if (XWindow& front = GetModalFront(); &front != this)
        front.m_Window.PerformClose();
    if (XWindow* window = FromNumber(number))
        window->m_Window.PerformClose();
}

void XWindow::SetShape(int kind, const std::optional<Rect>& shape) const
{
    if (!m_pConnection)
        return;
    if (!shape)
    {
        // Without a shape the window gets back its default region, the full rectangle. That
        // differs from an empty shape, which leaves no region at all.
        xcb_shape_mask(*m_pConnection, XCB_SHAPE_SO_SET, kind, m_nId, 0, 0, XCB_NONE);
        return;
    }
    const Rect area = shape->Intersection({0, 0, kLargestExtent, kLargestExtent});
    const xcb_rectangle_t rectangle = {static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                                       static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height)};
    // The count is 1 or 0: an empty area sends no rectangles, which makes the region empty.
    xcb_shape_rectangles(*m_pConnection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, m_nId, 0, 0,
                         !area.IsEmpty(), &rectangle);
}

void XWindow::WriteHints() const
{
    if (!m_pConnection)
        return;
    Connection& x = *m_pConnection;
    using namespace std::string_view_literals;
    // The property is two strings, each ended by a null. The sv suffix keeps the inner null, at
    // which a plain C string would be cut off.
    x.SetProperty(m_nId, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, "orvane\0Orvane\0"sv);
    x.SetProperty(m_nId, x.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, std::vector{static_cast<uint32_t>(getpid())});
    x.SetProperty(m_nId, x.Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, std::vector{x.Atom("WM_DELETE_WINDOW")});

    xcb_icccm_wm_hints_t hints = {};
    xcb_icccm_wm_hints_set_input(&hints, true);
    xcb_icccm_set_wm_hints(x, m_nId, &hints);

    XWindow* owner = FromNumber(m_nOwnerNumber);
    if (owner)
        x.SetProperty(m_nId, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, std::vector{owner->GetTopLevel().m_nId});
    else
        xcb_delete_property(x, m_nId, XCB_ATOM_WM_TRANSIENT_FOR);

    const std::string_view type =
        !IsManaged() ? (m_bIgnoresMouse ? "_NET_WM_WINDOW_TYPE_TOOLTIP" : "_NET_WM_WINDOW_TYPE_POPUP_MENU")
                     : (owner ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    x.SetProperty(m_nId, x.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, std::vector{x.Atom(type)});

    // The decorations are listed one by one, so that a window that the user cannot resize has no handles and no
    // maximise button.
    constexpr uint32_t kHasFunctionsAndDecorations = 3;
    constexpr uint32_t kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32;
    constexpr uint32_t kBorder = 2, kHandles = 4, kTitle = 8, kMenu = 16, kMinimizeButton = 32, kMaximizeButton = 64;
    const bool resizable = IsResizable(), miniaturizable = m_nStyleMask & kMiniaturizable;
    // A titled, closable window that can be neither resized nor minimised gets functions 4 + 32 =
    // 36 and decorations 2 + 8 + 16 = 26.
    const uint32_t functions = kMove | (resizable ? kResize | kMaximize : 0) | (miniaturizable ? kMinimize : 0) |
                               (m_nStyleMask & kClosable ? kClose : 0);
    const uint32_t decorations = !(m_nStyleMask & kTitled)
                                     ? 0
                                     : kBorder | kTitle | kMenu | (resizable ? kHandles | kMaximizeButton : 0) |
                                           (miniaturizable ? kMinimizeButton : 0);
    const xcb_atom_t motif = x.Atom("_MOTIF_WM_HINTS");
    x.SetProperty(m_nId, motif, motif,
                  std::vector<uint32_t>{kHasFunctionsAndDecorations, functions, decorations, 0, 0});
}

// Static gravity makes a position that of the content, whatever decorations are put around it.
void XWindow::WriteSizeHints() const
{
    if (!m_pConnection)
        return;
    const Rect rect = GetServerRect();
    xcb_size_hints_t hints = {};
    xcb_icccm_size_hints_set_position(&hints, /*user_specified=*/true, rect.x, rect.y);
    xcb_icccm_size_hints_set_size(&hints, /*user_specified=*/true, rect.width, rect.height);
    xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_STATIC);
    // A side is fixed when the window cannot be resized at all or the style fixes that side. Full
    // screen lifts both limits, as the window could not fill the monitor otherwise. A resizable
    // window with a fixed height has equal smallest and largest heights, while its width may grow
    // to 16384.
    const auto isFixed = [&](WindowStyle side) {
        return !m_bFullScreen && (!(m_nStyleMask & kResizable) || m_nStyleMask & side);
    };
    const bool fixedWidth = isFixed(kFixedWidth), fixedHeight = isFixed(kFixedHeight);
    xcb_icccm_size_hints_set_min_size(&hints, fixedWidth ? rect.width : m_MinimumSize.x,
                                      fixedHeight ? rect.height : m_MinimumSize.y);
    if (fixedWidth || fixedHeight)
        xcb_icccm_size_hints_set_max_size(&hints, fixedWidth ? rect.width : kLargestExtent,
                                          fixedHeight ? rect.height : kLargestExtent);
    xcb_icccm_set_wm_normal_hints(*m_pConnection, m_nId, &hints);
}

void XWindow::WriteStates() const
{
    const std::pair<bool, std::string_view> states[] = {{m_bModal, kStateModal},
                                                        {m_bAbove, kStateAbove},
                                                        {m_bZoomed, kStateZoomedAcross},
                                                        {m_bZoomed, kStateZoomedDown},
                                                        {m_bFullScreen, kStateFullScreen}};
    std::vector<uint32_t> atoms;
    for (const auto& [isSet, name] : states)
    {
        if (isSet)
            atoms.push_back(m_pConnection->Atom(name));
    }
    // Written directly because the window is not mapped yet; once it is, the property is the
    // window manager's to change, and RequestState asks for that by message.
    m_pConnection->SetProperty(m_nId, m_pConnection->Atom(kState), XCB_ATOM_ATOM, atoms);
}

void XWindow::RequestState(bool& flag, bool value, std::string_view name, std::string_view otherName)
{
    // The flag takes the new value even when nothing is sent: for a hidden top-level window, Show
    // passes it on through WriteStates. On a closed window the flag stays as it was.
    if (!m_pConnection || std::exchange(flag, value) == value || !m_bVisible || !IsManaged())
        return;
    // Renewed before the request because the limits on size depend on m_bFullScreen, which may
    // just have changed.
    WriteSizeHints();
    const xcb_atom_t other = otherName.empty() ? XCB_NONE : m_pConnection->Atom(otherName);
    m_pConnection->TellWindowManager(m_nId, kState,
                                     {value, m_pConnection->Atom(name), other, Connection::kFromApplication});
    AwaitWindowManager();
}

void XWindow::HandleStateChange()
{
    if (!m_bVisible || m_nAwaitedMark != Marker::kNoMark)
        return;
    const std::vector<uint32_t> atoms = m_pConnection->GetProperty(m_nId, m_pConnection->Atom(kState)).Words();
    const auto has = [&](std::string_view name) {
        return std::count(atoms.begin(), atoms.end(), m_pConnection->Atom(name)) > 0;
    };
    // Read before the test for being on screen, since a minimised window is usually not there.
    m_bMiniaturized = has("_NET_WM_STATE_HIDDEN");
    if (!IsManaged() || !m_bOnScreen)
        return;
    // Maximised in one direction does not count as zoomed.
    m_bZoomed = has(kStateZoomedAcross) && has(kStateZoomedDown);
    m_bFullScreen = has(kStateFullScreen);
}

void XWindow::Invalidate(const Rect& area)
{
    m_rectInvalid = m_rectInvalid.Union(area.Intersection({0, 0, m_Rect.width, m_Rect.height}));
}

void XWindow::Paint()
{
    if (!NeedsPaint())
        return;
    const int width = m_Rect.width, height = m_Rect.height, number = m_nNumber;
    if (!m_pPixels)
        m_pPixels = std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(width) * height, kBlankPixel);
    // A share of the buffer, so that a resize during DrawRect, which resets m_pPixels, does not
    // free the memory being drawn to.
    const auto pixels = m_pPixels;
    // Emptied before drawing, so that what is invalidated during DrawRect is kept for the next
    // Paint.
    const Rect dirty = std::exchange(m_rectInvalid, {});

    Surface surface = {pixels->data(), width, height, static_cast<int>(width * sizeof(uint32_t))};
    m_bPainting = true;
    m_pView->DrawRect(surface, dirty);
    // The view may have closed or destroyed the window while drawing, so no member is touched
    // until the number is found again.
    if (!FromNumber(number))
        return;
    m_bPainting = false;
    Present(*pixels, width, dirty);
}

void XWindow::Present(const std::vector<uint32_t>& pixels, int width, const Rect& area) const
{
    // Keeps each request below the 256 KiB that every server takes.
    constexpr int kPixelsPerRequest = 60'000;
    // An area 1920 wide goes out in bands of 31 rows, 238,080 bytes each. The width must not be
    // zero here, as it is the divisor.
    const int rowsPerRequest = kPixelsPerRequest / area.width;
    std::vector<uint32_t> band;
    for (int top = area.y; top < area.Bottom(); top += rowsPerRequest)
    {
        const int rows = std::min(rowsPerRequest, area.Bottom() - top);
        band.clear();
        for (int y = top; y < top + rows; ++y)
        {
            // The buffer's rows are as long as the window is wide, so the columns of a narrower
            // area are gathered into one unbroken block, as the request needs.
            const uint32_t* row = &pixels[static_cast<size_t>(y) * width + area.x];
            band.insert(band.end(), row, row + area.width);
        }
        xcb_put_image(*m_pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_nId, m_pConnection->GetGraphicsContext(), area.width,
                      rows, area.x, top, 0, m_pConnection->GetScreen().root_depth, band.size() * sizeof(uint32_t),
                      reinterpret_cast<const uint8_t*>(band.data()));
    }
    xcb_flush(*m_pConnection);
}

} // namespace platform
