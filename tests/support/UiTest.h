#pragma once

#include "platform/Event.h"
#include "platform/KeyCodes.h"
#include "tests/support/Display.h"
#include "tests/support/Host.h"
#include "tests/support/PrintGeometry.h"
#include "tests/support/Screenshot.h"
#include "ui/window/KXSystemWnd.h"

#include <gmock/gmock.h>

namespace test
{

// A display of its own and the host's libraries. Windows may be members of a derived fixture.
// A test program that has one USES test_ui.
class UiTest : public testing::Test
{
protected:
    explicit UiTest(DisplayOptions options = {}) : m_Display(options) {}

private:
    Display m_Display;
    Host m_Host;
};

// Creates it as a titled, resizable window, shows it, gives it the keyboard and settles.
void Open(KXSystemWnd& window, KXRect screenRect = {100, 100, 500, 400});

// The visible native windows of a class, such as "KXMenuWnd", oldest first.
std::vector<KXWndPtr> FindWindows(const char* className);
Screenshot TakeScreenshot(const KXWndPtr& window);

// A point in the client area of a window or a control; its centre unless one is given.
struct Spot
{
    Spot(const KXWndPtr& target);
    Spot(KXWnd* target) : Spot(KXWndPtr(target)) {}
    Spot(const KXWndPtr& target, KXPoint at) : window(target), point(at) {}

    KXPoint OnScreen() const;
    // "x y" on the screen, for Xdotool.
    std::string ToString() const;

    KXWndPtr window;
    KXPoint point;
};

constexpr uint32_t kShift = platform::kModifierShift;
constexpr uint32_t kCommand = platform::kModifierCommand;
constexpr uint32_t kOption = platform::kModifierOption;
constexpr uint32_t kControl = platform::kModifierControl;

// These put events into the platform's queue and return. The pointer's place and buttons follow them. A step that
// clicks outside a menu uses them, since the menu's own loop has to see the press.
void PostMouse(platform::EventType type, const Spot& spot, uint32_t modifiers = 0);
void PostClick(const Spot& spot, uint32_t modifiers = 0);

// These also settle. One that opens a modal loop or a menu returns when that has ended: see Later.
void MoveMouse(const Spot& spot, uint32_t modifiers = 0);
// To where there is no window, and long enough for the windows to notice.
void MoveMouseAway();
void MouseDown(const Spot& spot, uint32_t modifiers = 0);
// With the left button held. The point may lie outside the window.
void DragTo(const Spot& spot, uint32_t modifiers = 0);
void MouseUp(const Spot& spot, uint32_t modifiers = 0);
// Never taken for the second click of a double click.
void Click(const Spot& spot, uint32_t modifiers = 0);
void DoubleClick(const Spot& spot);
void RightClick(const Spot& spot);
void Drag(const Spot& from, const Spot& to, uint32_t modifiers = 0);
// Positive is up.
void TurnWheel(const Spot& spot, float notches, uint32_t modifiers = 0);
void PressKey(int keyCode, uint32_t modifiers = 0);
// Any character; those of the US layout come with their key codes.
void Type(std::wstring_view text);

} // namespace test
