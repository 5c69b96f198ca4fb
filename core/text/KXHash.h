#pragma once

#include <cstdint>

namespace KXHash
{

// h = 65599 h + c over the characters, 0 for a null text. KXString::GetHash is its low half.
template <class Character>
uint64_t HashString(const Character* text, bool caseSensitive);

template <>
uint64_t HashString<wchar_t>(const wchar_t* text, bool caseSensitive);

// For texts that convert to wide characters.
inline uint64_t HashString(const wchar_t* text, bool caseSensitive)
{
    return HashString<wchar_t>(text, caseSensitive);
}

} // namespace KXHash
