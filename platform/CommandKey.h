#pragma once

#include "platform/Export.h"

namespace platform
{

// The name of the key that acts as Command (kModifierCommand), as keyboards here label it, for texts such as a menu's
// "Copy\tCtrl+C". Any thread.
PLATFORM_API const wchar_t* GetCommandKeyName();

} // namespace platform
