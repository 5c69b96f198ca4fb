/*
 * Names the command key in static text that nobody frees.
 */
#include "platform/CommandKey.h"

namespace platform
{

const wchar_t* GetCommandKeyName()
{
    return L"Ctrl";
}

} // namespace platform
