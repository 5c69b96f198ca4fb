#include "platform/xcb/Encoding.h"

namespace platform
{

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string utf8;
    for (const unsigned char character : latin1)
    {
        if (character < 0x80)
            utf8 += static_cast<char>(character);
        else
            utf8 += {static_cast<char>(0xC0 | character >> 6), static_cast<char>(0x80 | (character & 0x3F))};
    }
    return utf8;
}

std::string Utf8ToLatin1(std::string_view utf8)
{
    std::string latin1;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const unsigned char byte = utf8[i];
        if (byte < 0x80)
            latin1 += utf8[i];
        else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size())
            latin1 += static_cast<char>(byte << 6 | (utf8[i + 1] & 0x3F));
        else if (byte >= 0xC0)
            latin1 += '?';
    }
    return latin1;
}

std::string Utf16ToUtf8(std::string_view bytes)
{
    std::string utf8;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        char32_t unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        const bool isHigh = unit >= 0xD800 && unit < 0xDC00;
        if (isHigh && i + 3 < bytes.size())
        {
            const char32_t low = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3])
                                                                                << 8;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        if (unit == 0xFEFF)
            continue;
        if (unit < 0x80)
            utf8 += static_cast<char>(unit);
        else if (unit < 0x800)
            utf8 += {static_cast<char>(0xC0 | unit >> 6), static_cast<char>(0x80 | (unit & 0x3F))};
        else if (unit < 0x10000)
            utf8 += {static_cast<char>(0xE0 | unit >> 12), static_cast<char>(0x80 | (unit >> 6 & 0x3F)),
                     static_cast<char>(0x80 | (unit & 0x3F))};
        else
            utf8 += {static_cast<char>(0xF0 | unit >> 18), static_cast<char>(0x80 | (unit >> 12 & 0x3F)),
                     static_cast<char>(0x80 | (unit >> 6 & 0x3F)), static_cast<char>(0x80 | (unit & 0x3F))};
    }
    return utf8;
}

} // namespace platform
