#pragma once

#include <string>
#include <string_view>

namespace platform
{

std::string Latin1ToUtf8(std::string_view latin1);
// A character that Latin-1 lacks becomes a question mark.
std::string Utf8ToLatin1(std::string_view utf8);
// Little-endian; a byte order mark is dropped.
std::string Utf16ToUtf8(std::string_view bytes);

} // namespace platform
