#pragma once

#include "platform/Text.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform
{

std::string Latin1ToUtf8(std::string_view latin1);
// A character that Latin-1 lacks becomes a question mark.
std::string Utf8ToLatin1(std::string_view utf8);
// Text of the type TEXT, which owners send in either encoding: UTF-8 where it is that, else Latin-1.
std::string TextToUtf8(std::string_view text);
// Compound text that switches to no other character set is Latin-1; null for any other.
std::optional<std::string> CompoundTextToUtf8(std::string_view compound);
// Little-endian; a byte order mark is dropped.
std::string Utf16ToUtf8(std::string_view bytes);

} // namespace platform
