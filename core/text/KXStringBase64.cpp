/*
 * Converts binary data to Base64 text and back, one group of three bytes or four symbols at a
 * time. Both directions gather a group in the low 24 bits of an integer and cut it up again from
 * the top. Encoding can put a line feed between lines of 16 groups, and decoding drops carriage
 * returns and line feeds before it counts the groups.
 */
#include "core/text/KXString.h"

#include "core/containers/KXBuffer.h"

#include <algorithm>
#include <array>
#include <new>

namespace
{

constexpr std::wstring_view kAlphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr wchar_t kPadding = L'=';
constexpr int kSymbolBits = 6;
constexpr int kGroupBytes = 3;
constexpr int kGroupSymbols = 4;
constexpr int kLineGroups = 16;

// Whatever is not in the alphabet counts as 0.
uint32_t GetSymbolValue(wchar_t symbol)
{
    static constexpr auto kValues = [] {
        std::array<uint8_t, 128> values{};
        for (size_t value = 0; value < kAlphabet.size(); value++)
            values[kAlphabet[value]] = static_cast<uint8_t>(value);
        return values;
    }();
    return static_cast<uint32_t>(symbol) < kValues.size() ? kValues[symbol] : 0;
}

} // namespace

void KXString::FromBinary(const void* data, int size, bool lineBreaks)
{
    if (!data || size < 1)
        return Empty();

    // Calculated in 64 bits, so that neither the rounding up nor the length overflows before the
    // limit is checked. With line breaks, 49 bytes make 17 groups, hence 68 symbols and one break.
    const int64_t groups = (int64_t{size} + kGroupBytes - 1) / kGroupBytes;
    const int64_t length = groups * kGroupSymbols + (lineBreaks ? (groups - 1) / kLineGroups : 0);
    if (length >= INT_MAX)
        throw std::bad_alloc();

    // This string keeps its text until the new one is complete, so the data may lie within its own
    // characters.
    KXString text;
    wchar_t* out = text.GetBuffer(static_cast<int>(length));
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int group = 0; group < groups; group++)
    {
        if (lineBreaks && group > 0 && group % kLineGroups == 0)
            *out++ = L'\n';

        const int count = std::min(kGroupBytes, size - group * kGroupBytes);
        uint32_t bits = 0;
        for (int index = 0; index < kGroupBytes; index++)
            bits = bits << CHAR_BIT | (index < count ? *bytes++ : 0);
        for (int index = 0; index < kGroupSymbols; index++)
        {
            // The single byte 0x4D gives the bits 0x4D0000, whose first two values are 19 and 16,
            // or T and Q. The other two places lie past the count and are padded: "TQ==".
            const uint32_t value = (bits >> (kGroupSymbols - 1 - index) * kSymbolBits) % kAlphabet.size();
            *out++ = index <= count ? kAlphabet[value] : kPadding;
        }
    }
    text.ReleaseBuffer(static_cast<int>(length));
    *this = text;
}

bool KXString::ToBinary(KXBuffer& out) const
{
    KXString symbols = *this;
    symbols.Remove(L'\r');
    symbols.Remove(L'\n');

    const int groups = (symbols.GetLength() + kGroupSymbols - 1) / kGroupSymbols;
    out.Empty();
    unsigned char* bytes = out.GetAppendBlock(int64_t{groups} * kGroupBytes);
    if (!bytes)
        return true;

    int padding = 0;
    for (int group = 0; group < groups; group++)
    {
        uint32_t bits = 0;
        // Starts anew with each group, so only the padding of the last one shortens the result.
        // "TQ==" decodes to 4D 00 00, of which two bytes are removed.
        padding = 0;
        for (int index = 0; index < kGroupSymbols; index++)
        {
            const wchar_t symbol = symbols.GetAt(group * kGroupSymbols + index);
            bits = bits << kSymbolBits | GetSymbolValue(symbol);
            padding += symbol == kPadding;
        }
        for (int index = kGroupBytes - 1; index >= 0; index--)
            *bytes++ = static_cast<unsigned char>(bits >> index * CHAR_BIT);
    }
    out.RemoveRight(padding);
    return true;
}
