/*
 * Forwards the public Window calls to the XWindow that it owns, which holds the state and talks to
 * the X server. The constructor opens the native window, and a null m_pConnection there means that
 * it is closed or never opened. Setters commonly swap in the new value first and send a request
 * only when it differs. Windows are looked up by number, so that a caller can tell whether one is
 * still registered after code that may have closed it.
 */
#include "platform/Window.h"

#include "platform/View.h"
#include "platform/xcb/EventSource.h"
#include "platform/xcb/KeyFocus.h"
#include "platform/xcb/XWindow.h"

#include <utility>
#include <xcb/shape.h>

namespace platform
{

Window::Window(const Rect& frame, uint32_t styleMask) : m_pNative(std::make_unique<XWindow>(*this))
{
    m_pNative->Open(frame, styleMask);
}

Window::~Window()
{
    Close();
}

bool Window::IsOpen() const
{
    return m_pNative->m_pConnection != nullptr;
}

void Window::Close()
{
    m_pNative->Close();
}

void Window::PerformClose()
{
    const int number = GetNumber();
    // The delegate may close or even destroy this window while it is asked, so the number is saved
    // first and looked up again before the object is touched.
    if ((!m_pNative->m_pDelegate || m_pNative->m_pDelegate->WindowShouldClose()) && FromNumber(number))
        Close();
}

int Window::GetNumber() const
{
    return m_pNative->m_nNumber;
}

uint32_t Window::GetDisplayId() const
{
    return m_pNative->m_nId;
}

Window* Window::FromNumber(int number)
{
    XWindow* native = XWindow::FromNumber(number);
    return native ? &native->m_Window : nullptr;
}

int Window::GetNumberAtPoint(Point point)
{
    const Connection* connection = Connection::Get();
    // The request carries 16-bit coordinates, so a point outside that range is turned away before
    // it could wrap round to another place.
    if (!connection || !Rect{0, 0, INT16_MAX, INT16_MAX}.Contains(point))
        return kNoWindow;
    const xcb_window_t root = connection->GetRoot();
    xcb_window_t innermost = root;
    while (true)
    {
        // The reply names the child of innermost that holds the point, so the walk goes down one
        // level a turn: root, window manager's frame, our window, a window inside it. The point
        // stays in root coordinates throughout.
        const auto step = connection->Ask(xcb_translate_coordinates, xcb_translate_coordinates_reply, root, innermost,
                                          point.x, point.y);
        if (!step || step->child == XCB_NONE)
            break;
        innermost = step->child;
    }
    if (innermost == root)
        return kNoWindow;
    const int number = XWindow::NumberFromId(innermost);
    // A title bar drawn by the window manager belongs to its own window, so a point there gives
    // kForeignWindow even above one of ours.
    return number == kNoWindow ? kForeignWindow : number;
}

std::vector<int> Window::GetVisibleNumbers()
{
    std::vector<int> numbers;
    for (const XWindow* native : XWindow::GetAll())
    {
        if (native->IsVisibleWithParents())
            numbers.push_back(native->m_nNumber);
    }
    return numbers;
}

void Window::SetView(View* view)
{
    // The pointer is kept without ownership, so the view must outlive its use here or be replaced
    // first.
    m_pNative->m_pView = view;
    m_pNative->UpdateTrackingAreas();
}

View* Window::GetView() const
{
    return m_pNative->m_pView;
}

void Window::SetDelegate(WindowDelegate* delegate)
{
    m_pNative->m_pDelegate = delegate;
}

void Window::SetTitle(const std::string& title)
{
    Connection* connection = m_pNative->m_pConnection;
    if (!connection)
        return;
    // The older WM_NAME is written as well, for window managers that do not read _NET_WM_NAME.
    for (const xcb_atom_t name : {connection->Atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}})
        connection->SetProperty(m_pNative->m_nId, name, connection->Atom("UTF8_STRING"), title);
}

void Window::SetStyleMask(uint32_t styleMask)
{
    m_pNative->SetParentAndStyle(m_pNative->m_pParent, styleMask);
}

uint32_t Window::GetStyleMask() const
{
    return m_pNative->m_nStyleMask;
}

void Window::SetLevel(WindowLevel level)
{
    m_pNative->m_Level = level;
    m_pNative->RequestState(m_pNative->m_bAbove, level == WindowLevel::PopUpMenu, kStateAbove);
}

void Window::SetCursor(Cursor cursor)
{
    Connection* connection = m_pNative->m_pConnection;
    if (!connection || std::exchange(m_pNative->m_Cursor, cursor) == cursor)
        return;
    const xcb_cursor_t id = connection->GetCursor(cursor);
    xcb_change_window_attributes(*connection, m_pNative->m_nId, XCB_CW_CURSOR, &id);
}

Cursor Window::GetCursor() const
{
    return m_pNative->m_Cursor;
}

void Window::SetIgnoresMouseEvents(bool ignores)
{
    if (std::exchange(m_pNative->m_bIgnoresMouse, ignores) != ignores)
        m_pNative->SetShape(XCB_SHAPE_SK_INPUT, ignores ? std::optional(Rect()) : std::nullopt);
}

bool Window::GetIgnoresMouseEvents() const
{
    return m_pNative->m_bIgnoresMouse;
}

void Window::SetCapture(bool capture)
{
    // The comparison also keeps a window without the capture from releasing one that another
    // window holds.
    if (!IsOpen() || capture == HasCapture())
        return;
    EventSource::Get().SetCapture(capture ? m_pNative.get() : nullptr);
}

bool Window::HasCapture() const
{
    return IsOpen() && EventSource::Get().GetCapture() == m_pNative.get();
}

void Window::SetShape(const std::optional<Rect>& shape)
{
    m_pNative->SetShape(XCB_SHAPE_SK_BOUNDING, shape);
}

void Window::SetFrame(const Rect& frame)
{
    m_pNative->SetFrame(frame);
}

Rect Window::GetFrame() const
{
    return m_pNative->GetFrame();
}

void Window::SetMinimumSize(int width, int height)
{
    if (const Point size = {width, height}; std::exchange(m_pNative->m_MinimumSize, size) != size)
        m_pNative->WriteSizeHints();
}

void Window::SetZoomed(bool zoomed)
{
    // The window manager would record a window of fixed size as maximised, without changing its size.
    if (zoomed && !m_pNative->IsResizable())
        return;
    m_pNative->RequestState(m_pNative->m_bZoomed, zoomed, kStateZoomedAcross, kStateZoomedDown);
}

bool Window::IsZoomed() const
{
    return m_pNative->m_bZoomed;
}

bool Window::IsMiniaturized() const
{
    return m_pNative->m_bMiniaturized;
}

void Window::SetFullScreen(bool fullScreen)
{
    m_pNative->RequestState(m_pNative->m_bFullScreen, fullScreen, kStateFullScreen);
}

bool Window::IsFullScreen() const
{
    return m_pNative->m_bFullScreen;
}

void Window::SetParent(Window* parent)
{
    // Walks up from the new parent to refuse a ring: if B is inside A, A.SetParent(B) meets B,
    // then A itself, and changes nothing. A closed ancestor is refused too, and null skips the
    // walk and makes the window top-level.
    for (const Window* above = parent; above; above = above->GetParent())
    {
        if (above == this || !above->IsOpen())
            return;
    }
    m_pNative->SetParentAndStyle(parent ? parent->m_pNative.get() : nullptr, GetStyleMask());
}

Window* Window::GetParent() const
{
    return m_pNative->m_pParent ? &m_pNative->m_pParent->m_Window : nullptr;
}

void Window::SetOwner(Window* owner)
{
    // Kept as a number, so an owner that closes later is simply not found. A hidden window gets
    // the hint when Show writes it.
    m_pNative->m_nOwnerNumber = owner ? owner->GetNumber() : kNoWindow;
    if (IsVisible())
        m_pNative->WriteHints();
}

void Window::SetModal(bool modal)
{
    m_pNative->RequestState(m_pNative->m_bModal, modal, kStateModal);
}

bool Window::IsModal() const
{
    return m_pNative->m_bModal;
}

void Window::OrderFront()
{
    m_pNative->Show();
}

void Window::OrderOut()
{
    m_pNative->Hide();
}

bool Window::IsVisible() const
{
    return m_pNative->m_bVisible;
}

bool Window::IsOnScreen() const
{
    // Set once the server confirms that the window is viewable, whereas IsVisible turns true as
    // soon as Show has run.
    return m_pNative->m_bOnScreen;
}

void Window::MakeKey()
{
    if (IsOpen() && CanBecomeKeyWindow())
        KeyFocus::Get().MakeKey(*m_pNative);
}

void Window::Invalidate(const Rect& area)
{
    m_pNative->Invalidate(area);
}

void Window::DisplayIfNeeded()
{
    m_pNative->Paint();
}

} // namespace platform
