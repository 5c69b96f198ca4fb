/*
 * Drives windows under test with made-up mouse and key events, and opens, finds and captures them.
 * A Spot is a point within a window, and MakeMouseEvent turns it into a place in the native window
 * that hosts it. The functions named Post only post events; the other input functions also call
 * Settle, or advance the clock, before they return. Presses go through PostPress, which first
 * moves the mouse to the spot and breaks off any earlier click sequence.
 */
#include "tests/support/UiTest.h"

#include "platform/Application.h"
#include "platform/Window.h"
#include "ui/window/KXControlWnd.h"

using platform::Application;
using platform::Event;
using enum platform::EventType;

namespace test
{
namespace
{

Event MakeMouseEvent(platform::EventType type, const Spot& spot, uint32_t modifiers)
{
    const KXWndPtr host = KXWnd::GetHostFromWindow(spot.window);
    if (!host)
        throw std::runtime_error("the mouse is aimed at something that is in no native window");
    // From the screen to the host's own coordinates: with an offset of (100, 50), the screen point
    // (130, 80) becomes (30, 30).
    const KXPoint point = spot.OnScreen() - host->GetClientToScreenOffset();
    return {.type = type,
            .windowNumber = host.GetHwnd()->GetNumber(),
            .modifiers = modifiers,
            .location = {point.x, point.y},
            .clickCount = 1};
}

// The clock stands still between the clicks of a test, which would make one sequence of them.
void ForgetEarlierClicks(const Spot& spot)
{
    // The cast checks nothing, so a press must be aimed at a KXCompositeWnd or a class derived
    // from it. Where no control lies at the point, the window itself is told.
    auto* window = static_cast<KXCompositeWnd*>(spot.window.Get());
    KXWnd* control =
        window->GetControl(spot.point, KXWnd::EInteractiveModes::Click, /*useCapture=*/false, /*recursive=*/true);
    (control ? control : window)->OnStopClickSequence();
}

void PostPress(platform::EventType type, const Spot& spot, uint32_t modifiers)
{
    PostMouse(MouseMoved, spot, modifiers);
    ForgetEarlierClicks(spot);
    PostMouse(type, spot, modifiers);
}

Event FindKey(wchar_t character)
{
    // Without shift first, so a character that a key gives both ways is typed without it.
    for (const bool shift : {false, true})
    {
        for (int code = 0; code <= kKeyGrave; ++code)
        {
            if (Application::GetCharacterForKey(code, shift) == static_cast<char32_t>(character))
                return {.modifiers = shift ? kShift : 0, .keyCode = code};
        }
    }
    // No key gives this character. Type still puts the character itself into the event.
    return {.keyCode = kKeyOther};
}

} // namespace

void Open(KXSystemWnd& window, KXRect screenRect)
{
    if (!window.CreateEx(0, L"", L"Test", WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, screenRect, {}))
        throw std::runtime_error("cannot create the window");
    window.BringToForeground(/*activate=*/true);
    Settle();
}

std::vector<KXWndPtr> FindWindows(const char* className)
{
    std::vector<KXWndPtr> windows;
    for (const int number : NSWindow::GetVisibleNumbers())
    {
        if (const KXWndPtr window = NSWindow::FromNumber(number); window->GetObjectDerivedFrom(className))
            windows.push_back(window);
    }
    return windows;
}

Screenshot TakeScreenshot(const KXWndPtr& window)
{
    const KXRect rect = KXWindowRect(window);
    return Screenshot({rect.left, rect.top, rect.Width(), rect.Height()});
}

// The centre is worked out once: the spot follows a window that moves, but is not centred anew
// when it is resized.
Spot::Spot(const KXWndPtr& target) : Spot(target, KXClientRect(target).CenterPoint()) {}

KXPoint Spot::OnScreen() const
{
    // Asks for the window's place at every call, so the result is right for where the window is
    // now.
    return point + KXWindowRect(window).TopLeft();
}

std::string Spot::ToString() const
{
    return std::to_string(OnScreen().x) + " " + std::to_string(OnScreen().y);
}

void PostMouse(platform::EventType type, const Spot& spot, uint32_t modifiers)
{
    Application::PostEvent(MakeMouseEvent(type, spot, modifiers));
}

void PostClick(const Spot& spot, uint32_t modifiers)
{
    PostPress(LeftMouseDown, spot, modifiers);
    PostMouse(LeftMouseUp, spot, modifiers);
}

void MoveMouse(const Spot& spot, uint32_t modifiers)
{
    PostMouse(MouseMoved, spot, modifiers);
    Settle();
}

void MoveMouseAway()
{
    constexpr int kLeavePollMs = 50;
    Application::PostEvent({.type = MouseMoved, .location = {Display::kWidth - 1, Display::kHeight - 1}});
    // The test's clock does not run by itself, so it is put forward by one poll for the leaving to
    // be noticed.
    AdvanceClock(kLeavePollMs);
}

void MouseDown(const Spot& spot, uint32_t modifiers)
{
    PostPress(LeftMouseDown, spot, modifiers);
    Settle();
}

void DragTo(const Spot& spot, uint32_t modifiers)
{
    PostMouse(MouseDragged, spot, modifiers);
    Settle();
}

void MouseUp(const Spot& spot, uint32_t modifiers)
{
    PostMouse(LeftMouseUp, spot, modifiers);
    Settle();
}

void Click(const Spot& spot, uint32_t modifiers)
{
    PostClick(spot, modifiers);
    Settle();
}

void DoubleClick(const Spot& spot)
{
    PostClick(spot);
    // Posted directly, since PostPress would end the sequence that the first click began and leave
    // two single clicks.
    Event second = MakeMouseEvent(LeftMouseDown, spot, 0);
    second.clickCount = 2;
    Application::PostEvent(second);
    MouseUp(spot);
}

void RightClick(const Spot& spot)
{
    PostPress(RightMouseDown, spot, 0);
    PostMouse(RightMouseUp, spot);
    Settle();
}

void Drag(const Spot& from, const Spot& to, uint32_t modifiers)
{
    // Fixed to the host, since what is dragged may move.
    const KXWndPtr host = KXWnd::GetHostFromWindow(from.window);
    // All places are taken before the press, as offsets from the host's corner, so a control that
    // moves along does not shift the goal.
    const KXPoint origin = KXWindowRect(host).TopLeft(), start = from.OnScreen() - origin, end = to.OnScreen() - origin;
    MouseDown(from, modifiers);
    // Stops halfway, so the target sees a movement before the one that reaches the end: from (10,
    // 10) to (50, 30) it passes (30, 20).
    DragTo({host, KXRect(start, end).CenterPoint()}, modifiers);
    DragTo({host, end}, modifiers);
    MouseUp({host, end}, modifiers);
}

void TurnWheel(const Spot& spot, float notches, uint32_t modifiers)
{
    Event event = MakeMouseEvent(ScrollWheel, spot, modifiers);
    event.deltaY = notches;
    Application::PostEvent(event);
    Settle();
}

void PressKey(int keyCode, uint32_t modifiers)
{
    Application::PostKeyPress(keyCode, modifiers);
    Settle();
}

void Type(std::wstring_view text)
{
    for (const wchar_t character : text)
    {
        Event event = FindKey(character);
        // FindKey fills in only the key and shift; the character is set here, and the type for
        // each of the two events below.
        event.character = character;
        for (const platform::EventType type : {KeyDown, KeyUp})
        {
            event.type = type;
            Application::PostEvent(event);
        }
    }
    // Once for the whole text, not after each key.
    Settle();
}

} // namespace test
