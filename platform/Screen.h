#pragma once

#include "platform/Export.h"
#include "platform/Geometry.h"
#include "platform/Surface.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform
{

// One monitor. The operations may be called from any thread.
struct PLATFORM_API Screen
{
    Rect frame;
    // The frame without panels and docks.
    Rect visibleFrame;

    // The main monitor first; empty without a display.
    static std::vector<Screen> GetScreens();
    // Device pixels to a design pixel, from Xft.dpi: at least 1, in steps of a quarter.
    static double GetScale();
    // Fills the surface with what the screen shows from `origin` on. Pixels that are off the screen stay as they are.
    static bool Capture(Point origin, const Surface& surface);

    // Any thread. By the display's screen saver, once connected.
    static bool IsScreenSaverOn();
    // Milliseconds on the run loop's clock since the screen saver gave way, or 0 while it is on. Nothing when it has
    // not come on since the display was connected.
    static std::optional<int64_t> GetTimeSinceScreenSaver();
};

} // namespace platform
