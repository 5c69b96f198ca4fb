#pragma once

namespace platform
{
class Window;
}

// The handle of a native window, as the toolkit and the host pass it around.
using NSWindow = platform::Window;
