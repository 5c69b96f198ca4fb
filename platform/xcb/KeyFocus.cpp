/*
 * Keeps a key window and an active flag on our side and brings the server's input focus in line
 * with them. Apart from Reset, changes go through Become; TakeInputFocus then moves the server's
 * focus to the window GetInputHolder picks, or waits until that one is on the screen.
 * HandleServerFocusChange works the other way, from the server's answer to our state. Windows are
 * kept by number and looked up at each use, so a lookup may give null.
 */
#include "platform/xcb/KeyFocus.h"

#include "platform/Application.h"
#include "platform/xcb/Keymap.h"
#include "platform/xcb/XWindow.h"

namespace platform
{
namespace
{

// Null when another program, or none, has the input focus.
XWindow* GetServerFocus(const Connection& connection)
{
    const auto reply = connection.Ask(xcb_get_input_focus, xcb_get_input_focus_reply);
    XWindow* window = reply ? XWindow::FromId(reply->focus) : nullptr;
    return window ? &window->GetTopLevel() : nullptr;
}

} // namespace

KeyFocus& KeyFocus::Get()
{
    static KeyFocus* const focus = new KeyFocus;
    return *focus;
}

XWindow* KeyFocus::GetKeyWindow() const
{
    return XWindow::FromNumber(m_nKeyNumber);
}

void KeyFocus::Become(XWindow* key, bool active)
{
    const int number = key ? key->m_nNumber : Window::kNoWindow;
    if (number == m_nKeyNumber && active == m_bActive)
        return;
    m_nKeyNumber = number;
    m_bActive = active;
    if (key)
    {
        // A window stands in the history once, at its latest turn: with 3, 5, 7 in it, a new turn
        // for 5 leaves 3, 7, 5. Numbers that no longer lead to a window go too.
        std::erase_if(m_History, [number](int each) { return each == number || !XWindow::FromNumber(each); });
        m_History.push_back(number);
    }
    Application::PostEvent({.type = EventType::FocusChanged});
}

// The latest managed key window holds the input focus on behalf of a popup; failing that, the popup itself does.
XWindow* KeyFocus::GetInputHolder() const
{
    XWindow* key = GetKeyWindow();
    if (!key || key->GetTopLevel().IsManaged())
        return key ? &key->GetTopLevel() : nullptr;
    for (auto number = m_History.rbegin(); number != m_History.rend(); ++number)
    {
        XWindow* earlier = XWindow::FromNumber(*number);
        if (earlier && earlier->GetTopLevel().IsManaged() && earlier->GetTopLevel().m_bOnScreen)
            return &earlier->GetTopLevel();
    }
    return &key->GetTopLevel();
}

void KeyFocus::TakeInputFocus()
{
    const XWindow* holder = GetInputHolder();
    // The server refuses the focus to a window that is not viewable, so the request is put off
    // until HandleAppearance.
    m_bWaitingForScreen = holder && !holder->m_bOnScreen;
    if (holder && holder->m_bOnScreen)
        xcb_set_input_focus(*holder->m_pConnection, XCB_INPUT_FOCUS_PARENT, holder->m_nId, XCB_CURRENT_TIME);
}

void KeyFocus::MakeKey(XWindow& window)
{
    // A window already on the screen does not pull the focus from another program; a new one, or
    // the first ever to be key, does.
    const bool active = m_bActive || !window.GetTopLevel().m_bOnScreen || m_History.empty();
    if (&window == GetKeyWindow() && active == m_bActive)
        return;
    Become(&window, active);
    if (active)
        TakeInputFocus();
}

void KeyFocus::Activate()
{
    Become(GetKeyWindow(), true);
    if (XWindow* holder = GetInputHolder(); holder && holder->IsManaged() && holder->m_bVisible)
        holder->m_pConnection->TellWindowManager(holder->m_nId, "_NET_ACTIVE_WINDOW",
                                                 {Connection::kFromApplication, XCB_CURRENT_TIME});
    TakeInputFocus();
}

void KeyFocus::Withdraw(XWindow& window, bool regain)
{
    XWindow* key = GetKeyWindow();
    // Hiding a parent takes the keys from a child as well, hence the walk upwards. The number is
    // compared too, because there is no walk when the lookup gives null.
    bool holdsKey = window.m_nNumber == m_nKeyNumber;
    for (const XWindow* above = key; above; above = above->m_pParent)
        holdsKey = holdsKey || above == &window;
    if (!holdsKey)
        return;

    XWindow* next = nullptr;
    // The loop runs to the end, so the latest visible window wins. The one being withdrawn must no
    // longer count as visible, or it would be picked again.
    for (const int number : m_History)
    {
        if (XWindow* earlier = XWindow::FromNumber(number); earlier && earlier->IsVisibleWithParents())
            next = earlier;
    }
    if (!next && window.m_pParent && window.m_pParent->IsVisibleWithParents())
        next = window.m_pParent;
    // With no window left to take the keys, the active flag falls as well, whatever `regain` says.
    Become(next, (m_bActive || regain) && next);
    m_bWaitingForScreen = false;
    if (m_bActive)
        TakeInputFocus();
}

void KeyFocus::Reset()
{
    m_History.clear();
    m_nKeyNumber = Window::kNoWindow;
    m_bActive = m_bWaitingForScreen = false;
}

bool KeyFocus::HandleClick(XWindow& window)
{
    XWindow* key = GetKeyWindow();
    XWindow& target = window.GetModalFront();
    // A click beside a child that has the keys, or while a popup menu has them, does not move
    // them; it can only make us active again.
    const bool keyStays =
        key && key->IsVisibleWithParents() &&
        (&key->GetTopLevel() == &target.GetTopLevel() || key->GetTopLevel().m_Level == WindowLevel::PopUpMenu);
    if ((keyStays && m_bActive) || !target.m_Window.CanBecomeMainWindow())
        return false;
    Become(keyStays ? key : &target, true);
    TakeInputFocus();
    return true;
}

void KeyFocus::HandleUserMove(XWindow& window)
{
    // The moved window holds the input focus for the menu already, so changing the key window is
    // enough and the server is not asked.
    XWindow* key = GetKeyWindow();
    if (key && key->GetTopLevel().m_Level == WindowLevel::PopUpMenu && GetInputHolder() == &window)
        Become(&window, m_bActive);
}

void KeyFocus::HandleAppearance(XWindow& window)
{
    if (m_bWaitingForScreen && GetInputHolder() == &window)
        TakeInputFocus();
}

// The events lag behind our own requests, so it is the server's present state that counts.
void KeyFocus::HandleServerFocusChange()
{
    // While we wait for a window to appear, the focus is naturally elsewhere; taking that as a
    // loss would clear the active flag.
    XWindow* holder = GetInputHolder();
    if (m_bWaitingForScreen && holder && holder->m_bVisible)
        return;
    Connection& connection = *Connection::GetExisting();
    XWindow* focused = GetServerFocus(connection);
    if (!focused)
    {
        connection.GetKeymap().ForgetHeldKeys();
        Become(GetKeyWindow(), false);
        return;
    }
    // The key window may be a child or a popup of the holder's, so it stays as it is.
    if (focused == holder)
    {
        Become(GetKeyWindow(), true);
        return;
    }
    XWindow& front = focused->GetModalFront();
    Become(&front, true);
    if (&front != focused)
        TakeInputFocus();
}

} // namespace platform
