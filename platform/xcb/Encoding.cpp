/*
 * Converts text between UTF-8 and the encodings in which X programs exchange it: Latin-1, compound
 * text and UTF-16. The functions keep no state and work byte by byte. Latin1ToUtf8 is the common
 * fallback: ValidUtf8 uses it for single bytes that do not decode, TextToUtf8 for a whole text and
 * CompoundTextToUtf8 for text without switches.
 */
#include "platform/xcb/Encoding.h"

namespace platform
{

// Every byte is a character, so this cannot fail. From 0x80 up it takes two bytes: 0xE9 gives 0xC0
// | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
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
        // Only the leads 0xC2 and 0xC3 reach Latin-1: 0xC3 0xA9 gives 0xE9, as the cast keeps the
        // low eight bits. Any other lead gives one question mark, and continuation bytes are
        // passed over, so a character of three bytes does not give three marks.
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

namespace
{

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kControlSequenceIntroducer = 0x9B;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;
constexpr char32_t kEscapeBase = 0xDC00;
constexpr char32_t kFirstEscapedByte = 0xDC80;
constexpr char32_t kLastEscapedByte = 0xDCFF;

// The character of a well-formed sequence at `at`, and its length; a length of 0 where there is none.
std::pair<char32_t, size_t> ReadUtf8(std::string_view bytes, size_t at)
{
    // The least character for each length. It turns down overlong forms, such as 0xC0 0x80 for
    // zero.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const unsigned char lead = bytes[at];
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > bytes.size())
        return {0, 0};
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
    {
        const unsigned char next = bytes[at + i];
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        character = character << 6 | (next & 0x3F);
    }
    if (character < kLeast[length] || character > 0x10FFFF)
        return {0, 0};
    return {character, length};
}

} // namespace

std::string ValidUtf8(std::string_view utf8)
{
    std::string valid;
    for (size_t i = 0; i < utf8.size();)
    {
        const auto [character, length] = ReadUtf8(utf8, i);
        // ReadUtf8 lets surrogates through. One from 0xDC80 to 0xDCFF stands for a raw byte: 0xED
        // 0xB3 0xA9 is 0xDCE9, which gives the byte 0xE9 and so "é". Of any other, the first byte
        // is taken as Latin-1.
        const bool isSurrogate = character >= kFirstSurrogate && character <= kLastSurrogate;
        const bool isEscape = character >= kFirstEscapedByte && character <= kLastEscapedByte;
        if (length && !isSurrogate)
            valid += utf8.substr(i, length);
        else if (length && isEscape)
            valid += Latin1ToUtf8(std::string(1, static_cast<char>(character - kEscapeBase)));
        else
            valid += Latin1ToUtf8(utf8.substr(i, 1));
        // This must match the branch taken above: a whole sequence, or the one byte that was
        // converted.
        i += length && (!isSurrogate || isEscape) ? length : 1;
    }
    return valid;
}

std::string TextToUtf8(std::string_view text)
{
    std::string valid = ValidUtf8(text);
    // One bad byte makes the whole text Latin-1, so that the two encodings are not mixed within
    // it.
    return valid == text ? valid : Latin1ToUtf8(text);
}

std::optional<std::string> CompoundTextToUtf8(std::string_view compound)
{
    if (compound.find_first_of(std::string{static_cast<char>(kEscape),
                                           static_cast<char>(kControlSequenceIntroducer)}) != std::string_view::npos)
        return std::nullopt;
    return Latin1ToUtf8(compound);
}

std::string Utf16ToUtf8(std::string_view bytes)
{
    std::string utf8;
    // An odd byte at the end is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        char32_t unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        const bool isHigh = unit >= 0xD800 && unit < 0xDC00;
        if (isHigh && i + 3 < bytes.size())
        {
            const char32_t low = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3])
                                                                                << 8;
            if (low >= 0xDC00 && low < 0xE000)
            {
                // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // Half of a pair, without the other: the unit behind it is read for itself.
        if (unit >= 0xD800 && unit < 0xE000)
            unit = 0xFFFD;
        // Dropped wherever it stands, not just at the start.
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
