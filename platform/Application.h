#pragma once

#include "platform/Event.h"
#include "platform/Export.h"

namespace platform
{

class Window;

class EventFilter
{
public:
    // Sees every event before its window does; true consumes it.
    virtual bool FilterEvent(const Event& event) = 0;

protected:
    ~EventFilter() = default;
};

// The process as the display sees it: its event queue, its keyboard focus and the pointer. Main thread only, unless an
// operation says otherwise.
class PLATFORM_API Application
{
public:
    Application() = delete;

    // Connects to the display of $DISPLAY unless connected already. Whatever needs the display does this by itself.
    // Losing the display later makes the run loop quit.
    static bool Connect();
    // Closes the windows that are left and drops the waiting events.
    static void Disconnect();
    // Returns once the display and the window manager have carried out everything asked of them so far.
    static void Synchronize();

    // Any thread. The event is dropped if its window is gone by its turn. A posted mouse event also stands for the
    // pointer's place and buttons, until the real pointer is used again.
    static void PostEvent(const Event& event);
    // Posts a press and a release, with the character that the key has on the present layout.
    static void PostKeyPress(int keyCode, uint32_t modifiers = 0);
    // Null removes it.
    static void SetEventFilter(EventFilter* filter);
    // Those of the event being delivered; none between events.
    static uint32_t GetCurrentModifiers();

    // Any thread. False from when another program takes the keyboard until the user gives it back.
    static bool IsActive();
    // Takes the keyboard from whichever program has it.
    static void Activate();
    // Where keys go while the application is active.
    static Window* GetKeyWindow();

    // Any thread. In screen coordinates.
    static Point GetMouseLocation();
    // Any thread. MouseButton bits.
    static uint32_t GetPressedMouseButtons();

    // What the key types on the present layout; 0 for none. While Command is held, a letter of another script reads as
    // the Latin one in its place, so that shortcuts work on every layout.
    static char32_t GetCharacterForKey(int keyCode, bool shift);
};

} // namespace platform
