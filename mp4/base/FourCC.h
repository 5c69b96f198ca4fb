#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A four-character code, its first character in the most significant byte: "moov"_4cc.
// In "©nam"_4cc the first of the sign's two UTF-8 bytes is shifted out, which leaves the 0xA9 that files hold.
constexpr uint32_t operator""_4cc(const char* text, size_t length)
{
    uint32_t code = 0;
    for (size_t i = 0; i < length; ++i)
        code = code << 8 | static_cast<uint8_t>(text[i]);
    return code;
}

inline std::string GetFourCCText(uint32_t code)
{
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

// The four characters for a message, or the code in hexadecimal where one of them would not show.
inline std::string GetFourCCName(uint32_t code)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto byte = static_cast<uint8_t>(code >> shift);
        if (byte < 0x20 || byte == 0x7F)
        {
            char text[11];
            std::snprintf(text, sizeof text, "0x%08X", code);
            return text;
        }
    }
    return GetFourCCText(code);
}
