/*
 * Converts between strings of 32-bit characters and UTF-8, UTF-16, UTF-32 or single-byte text. Raw
 * buffers have their encoding detected if requested, are copied into terminated units and then go
 * through the same readers as direct input. The UTF-16 and UTF-32 readers share one loop for byte
 * order and marks, and UTF-16 then has its surrogate pairs joined. Conversions to and from UTF-8
 * measure first and write second, so both steps must be given the same text and limit.
 */
#include "core/text/KXString.h"

#include "core/containers/KXBuffer.h"
#include "core/text/KXCharacterHelper.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace std::string_view_literals;

namespace
{

constexpr wchar_t kByteOrderMark = 0xFEFF;
constexpr wchar_t kFirstHighSurrogate = 0xD800;
constexpr wchar_t kFirstLowSurrogate = 0xDC00;
constexpr wchar_t kSurrogateCount = 0x400;
constexpr wchar_t kFirstPairedCharacter = 0x10000;

constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";

uint16_t SwapBytes(uint16_t unit)
{
    return __builtin_bswap16(unit);
}

uint32_t SwapBytes(uint32_t unit)
{
    return __builtin_bswap32(unit);
}

// One character for each unit. The length includes the mark.
template <class Unit>
std::wstring ReadUnits(const void* units, int length, bool detectMark, bool swap)
{
    std::wstring text;
    // A length of -1 reads up to the first zero unit, and a zero also ends the text within a given
    // length. Null units give an empty text.
    for (size_t index = 0; units && (length == -1 || std::cmp_less(index, length)); index++)
    {
        Unit unit;
        // Copying the bytes allows units at an address that is not aligned for their type.
        std::memcpy(&unit, static_cast<const char*>(units) + index * sizeof(Unit), sizeof(Unit));
        if (unit == 0)
            break;

        const bool mayBeMark = detectMark && index == 0;
        // A first unit that is a mark only after swapping shows the opposite byte order, so it
        // turns swapping on for the rest. Either form of the mark is dropped, while one further on
        // is kept as a character.
        if (mayBeMark && SwapBytes(unit) == Unit{kByteOrderMark})
            swap = true;
        else if (!mayBeMark || unit != Unit{kByteOrderMark})
            text += static_cast<wchar_t>(swap ? SwapBytes(unit) : unit);
    }
    return text;
}

std::wstring JoinSurrogates(const std::wstring& units)
{
    const auto isSurrogate = [](wchar_t unit, wchar_t first) {
        return unit >= first && unit < first + kSurrogateCount;
    };

    std::wstring text;
    for (const wchar_t unit : units)
    {
        if (!text.empty() && isSurrogate(text.back(), kFirstHighSurrogate) && isSurrogate(unit, kFirstLowSurrogate))
        {
            const wchar_t high = text.back() - kFirstHighSurrogate;
            // D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The joined character is no
            // longer a surrogate, so it cannot pair again, and a surrogate without a partner stays
            // as it is.
            text.back() = kFirstPairedCharacter + high * kSurrogateCount + (unit - kFirstLowSurrogate);
        }
        else
        {
            text += unit;
        }
    }
    return text;
}

KXSTRING_ENCODING DetectEncoding(std::string_view bytes)
{
    // The little-endian mark of UTF-32 begins with that of UTF-16.
    if (bytes.starts_with("\0\0\xFE\xFF"sv) ||
        (bytes.starts_with("\xFF\xFE\0\0"sv) && bytes.size() % sizeof(wchar_t) == 0))
        return KXSTRING_ENCODING_UTF32;
    // Must come after the test for UTF-32. FF FE 00 00 gets here only if the size is no multiple
    // of four, and is then UTF-16 that starts with a zero unit.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return KXSTRING_ENCODING_UTF16;
    if (bytes.starts_with(kUTF8Mark))
        return KXSTRING_ENCODING_UTF8_SKIP_MARK;

    // Zeros at the end are terminators and padding, and say nothing about the width.
    bytes = bytes.substr(0, bytes.find_last_not_of('\0') + 1);

    bool anyInvalid = false;
    bool anyMultiByte = false;
    // Walks over the characters up to the first zero byte or the end. An invalid byte is skipped
    // on its own, so the loop always advances.
    while (!bytes.empty() && bytes.front())
    {
        const int length = KXCharacterHelper::GetUTF8CharacterBytes(
            reinterpret_cast<const unsigned char*>(bytes.data()), -1, static_cast<int>(bytes.size()));
        anyInvalid |= length < 0;
        anyMultiByte |= length > 1;
        bytes.remove_prefix(std::max(length, 1));
    }
    if (anyMultiByte && !anyInvalid)
        return KXSTRING_ENCODING_UTF8;
    // Without a zero byte inside, the text is pure ASCII or has bytes that are not valid UTF-8,
    // and is read as one character per byte.
    if (bytes.empty())
        return KXSTRING_ENCODING_ANSI;
    // The bytes now begin with the first zero. 41 00 42 leaves 00 42 and means UTF-16, while 41 00
    // 00 00 42 leaves three zeros and means UTF-32.
    return bytes.starts_with("\0\0\0"sv) ? KXSTRING_ENCODING_UTF32 : KXSTRING_ENCODING_UTF16;
}

// A terminated copy of the bytes, in which a last unit that is cut short is filled with zeros.
template <class Unit>
std::unique_ptr<Unit[]> CopyUnits(std::string_view bytes, bool removeNulls)
{
    // Rounds up, so five bytes make three 16-bit units. make_unique zeroes the array, which
    // supplies both the filling and the terminator.
    const size_t count = (bytes.size() + sizeof(Unit) - 1) / sizeof(Unit);
    auto units = std::make_unique<Unit[]>(count + 1);
    bytes.copy(reinterpret_cast<char*>(units.get()), bytes.size());
    // The readers stop at the first zero, so zeros between characters have to go if the text
    // behind them is to survive. The new array is complete before reset frees the old one.
    if (removeNulls)
        units.reset(KXString::RemovePrematureNulls(units.get(), static_cast<int>(count)));
    return units;
}

} // namespace

KXString::KXString(std::string_view utf8) : KXString()
{
    FromUTF8NoNullTermination(utf8.data(), static_cast<int>(std::min<size_t>(utf8.size(), INT_MAX)));
}

void KXString::FromUTF8(const unsigned char* text)
{
    FromUTF8NoNullTermination(text, INT_MAX);
}

void KXString::FromUTF8(const KXString& text)
{
    // Treats every character as one byte: the two characters C3 and A9 become the bytes of a
    // single é. The bytes are a copy, so the text may be this very string.
    const std::string bytes(text.begin(), text.end());
    FromUTF8(bytes.c_str());
}

void KXString::FromUTF8NoNullTermination(const unsigned char* text, int byteCount)
{
    const int length = KXCharacterHelper::GetUTF8Characters(text, std::max(byteCount, 0));
    if (length == 0)
        return Empty();
    KXCharacterHelper::DecodeUTF8ToUTFN(text, byteCount, GetBuffer(length, /*exact=*/true, /*keep=*/false),
                                        /*terminate=*/false);
    ReleaseBuffer(length);
}

void KXString::FromUTF16(const unsigned short* units, int length, bool detectMark, bool swap)
{
    *this = KXString(JoinSurrogates(ReadUnits<uint16_t>(units, length, detectMark, swap)));
}

void KXString::FromUTF32(const wchar_t* units, int length, bool detectMark, bool swap)
{
    *this = KXString(ReadUnits<uint32_t>(units, length, detectMark, swap));
}

void KXString::FromANSI(const char* text, int length, bool /*stopAtNull*/, unsigned /*codePage*/)
{
    length = text ? static_cast<int>(strnlen(text, length == -1 ? INT_MAX : std::max(length, 0))) : 0;
    if (length == 0)
        return Empty();
    // Going through unsigned char makes the byte E9 the character 0xE9; a signed char would turn
    // it into a negative value.
    std::copy_n(reinterpret_cast<const unsigned char*>(text), length,
                GetBuffer(length, /*exact=*/true, /*keep=*/false));
    ReleaseBuffer(length);
}

// With free set, the caller gives up the text. It is released only after it has been assigned.
void KXString::FromBSTR(const wchar_t* text, bool free)
{
    *this = text;
    if (free)
        KXCom::SysFreeString(text);
}

// The caller owns the returned array and must release it with delete[]. The units a, 0, b, 0
// become a, b and a terminator.
template <class Unit>
Unit* KXString::RemovePrematureNulls(const Unit* units, int count)
{
    count = std::max(count, 0);
    // Adding a size_t keeps the sum from overflowing when the count is INT_MAX.
    Unit* copy = new Unit[count + size_t{1}];
    *std::remove_copy(units, units + count, copy, Unit{0}) = 0;
    return copy;
}

// The template's body is in this source file, so other files can link only against the unit types
// instantiated here.
template char* KXString::RemovePrematureNulls(const char*, int);
template unsigned short* KXString::RemovePrematureNulls(const unsigned short*, int);
template wchar_t* KXString::RemovePrematureNulls(const wchar_t*, int);

bool KXString::FromBuffer(const KXBuffer& buffer, KXSTRING_ENCODING encoding, bool removeNulls)
{
    std::string_view bytes(reinterpret_cast<const char*>(buffer.GetData()),
                           std::min<int64_t>(buffer.GetSize(), INT_MAX));
    // The copies are terminated, hence the length of -1 for the UTF-16 and UTF-32 readers, which
    // also take the byte order from a mark. Any encoding without a case of its own is read byte by
    // byte.
    switch (encoding == KXSTRING_ENCODING_DETECT ? DetectEncoding(bytes) : encoding)
    {
    case KXSTRING_ENCODING_UTF8_SKIP_MARK:
        // Only this case drops the UTF-8 mark; plain UTF-8 hands it on with the text.
        if (bytes.starts_with(kUTF8Mark))
            bytes.remove_prefix(kUTF8Mark.size());
        [[fallthrough]];
    case KXSTRING_ENCODING_UTF8:
        FromUTF8(CopyUnits<char>(bytes, removeNulls).get());
        break;
    case KXSTRING_ENCODING_UTF16:
        FromUTF16(CopyUnits<unsigned short>(bytes, removeNulls).get(), -1, /*detectMark=*/true);
        break;
    case KXSTRING_ENCODING_UTF32:
        FromUTF32(CopyUnits<wchar_t>(bytes, removeNulls).get(), -1, /*detectMark=*/true);
        break;
    default:
        FromANSI(CopyUnits<char>(bytes, removeNulls).get());
    }
    return true;
}

std::string KXString::ToUTF8() const
{
    std::string bytes(KXCharacterHelper::GetUTF8Bytes(m_pData, /*withTerminator=*/false, GetLength()), '\0');
    KXCharacterHelper::DecodeUTFNToUTF8(m_pData, reinterpret_cast<unsigned char*>(bytes.data()), /*terminate=*/false,
                                        GetLength());
    return bytes;
}

std::string KXString::ToFileSystemName() const
{
    return KXCharacterHelper::EncodeFileSystemName(GetView());
}

void KXString::GetUTF8(KXPtr<char>& out) const
{
    // The pointer receives ownership of an array, so the array flag must match how it was
    // allocated.
    out.Assign(reinterpret_cast<char*>(KXCharacterHelper::GetUTF8FromUTFN(m_pData)), /*owned=*/true, /*array=*/true);
}

void KXString::GetANSI(KXPtr<char>& out, unsigned codePage) const
{
    out.Assign(KXCharacterHelper::GetANSIFromUTFN(m_pData, codePage), /*owned=*/true, /*array=*/true);
}
