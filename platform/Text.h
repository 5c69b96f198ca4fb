#pragma once

#include "platform/Export.h"

#include <string>
#include <string_view>

namespace platform
{

// Text that others can read. A byte that a name holds outside UTF-8, which comes as the UTF-8 form of a character
// from U+DC80 to U+DCFF, is read as Latin-1, as is any other byte that starts no sequence.
PLATFORM_API std::string ValidUtf8(std::string_view utf8);

} // namespace platform
