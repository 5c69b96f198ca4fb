#include "core/text/KXString.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cwchar>

namespace
{

constexpr int kMinBase = 2;
constexpr int kMaxSignedBase = 36;
constexpr int kMaxUnsignedBase = 16;
constexpr int kMinRoom = 8;
constexpr int kIntegerRoom = 31;
constexpr int kGroupDigits = 3;
constexpr int kMaxDecimals = 16;
constexpr int kMaxPaddedDigits = 128;
constexpr int kUnsignedFlags =
    KXString::kIntLowerCase | KXString::kIntPlusSign | KXString::kIntHexPrefix | KXString::kIntPadWithSpaces;

// Writes a number into a caller's buffer, and ends it with "?" when it does not fit.
class CIntegerWriter
{
public:
    CIntegerWriter(wchar_t* buffer, int bufferSize, int& position)
        : m_pBuffer(buffer), m_nLimit(bufferSize - 1), m_nPosition(position)
    {}

    void Write(std::wstring_view sign, uint64_t value, int minimumDigits, int base, int flags)
    {
        if (!m_pBuffer || base < kMinBase || m_nPosition < 0 || m_nLimit + 1 - m_nPosition < kMinRoom)
            return;
        Put(sign);
        if (base == 16 && (flags & KXString::kIntHexPrefix))
            Put(L"0x");
        if (PutDigits(value, minimumDigits, base, flags) && (flags & KXString::kIntOrdinal))
            Put(GetOrdinalSuffix(value));
    }

private:
    static const wchar_t* GetOrdinalSuffix(uint64_t value)
    {
        static constexpr const wchar_t* kSuffixes[] = {L"th", L"st", L"nd", L"rd"};
        const bool teen = value / 10 % 10 == 1;
        return kSuffixes[teen || value % 10 >= std::size(kSuffixes) ? 0 : value % 10];
    }

    bool PutDigits(uint64_t value, int minimumDigits, int base, int flags)
    {
        const wchar_t firstLetter = flags & KXString::kIntLowerCase ? L'a' : L'A';
        wchar_t digits[sizeof(value) * CHAR_BIT]; // The lowest first.
        int count = 0;
        do
        {
            const int digit = static_cast<int>(value % base);
            digits[count++] = digit < 10 ? L'0' + digit : firstLetter + digit - 10;
            value /= base;
        } while (value != 0);

        const wchar_t fill = flags & KXString::kIntPadWithSpaces ? L' ' : L'0';
        const int positions = std::max(count, minimumDigits);
        for (int remaining = positions; remaining > 0; remaining--)
        {
            const wchar_t digit = remaining <= count ? digits[remaining - 1] : fill;
            const bool startsGroup =
                (flags & KXString::kIntGrouping) && remaining < positions && remaining % kGroupDigits == 0;
            if (!(startsGroup ? Put(std::wstring{GetGroupSeparator(), digit}) : Put({&digit, 1})))
                return false;
        }
        return true;
    }

    static wchar_t GetGroupSeparator() { return KXString::GetDecimalPointCharacter() == L'.' ? L',' : L'.'; }

    bool Put(std::wstring_view text)
    {
        if (std::ssize(text) > m_nLimit - m_nPosition)
        {
            m_nPosition = std::min(m_nPosition + 1, m_nLimit);
            m_pBuffer[m_nPosition - 1] = L'?';
            return false;
        }
        for (const wchar_t c : text)
            m_pBuffer[m_nPosition++] = c;
        return true;
    }

    wchar_t* m_pBuffer;
    int m_nLimit;
    int& m_nPosition;
};

struct Fraction
{
    int64_t digits = 0;
    int count = 0;
    bool carries = false;
};

// Rounds half up on the first digit that is dropped.
Fraction RoundFraction(double fraction, int decimals, bool fixed)
{
    int count = 0;
    int64_t scale = 1;
    for (; count <= decimals && fraction * scale != std::trunc(fraction * scale); count++)
        scale *= 10;

    auto digits = static_cast<int64_t>(fraction * scale);
    if (count > decimals)
    {
        digits = (digits + 5) / 10;
        scale /= 10;
        count--;
    }
    const bool carries = digits >= scale;
    if (carries)
        digits = 0;

    for (; fixed && count < decimals; count++)
        digits *= 10;
    for (; !fixed && count > 0 && digits % 10 == 0; count--)
        digits /= 10;
    return {digits, count, carries};
}

// Any magnitude, also an infinite one.
void AppendWhole(KXString& out, double whole, int minimumDigits)
{
    char digits[DBL_MAX_10_EXP + 2];
    const char* end = std::to_chars(std::begin(digits), std::end(digits), whole, std::chars_format::fixed, 0).ptr;
    KXString text(std::string_view(digits, end - digits));
    if (std::isfinite(whole))
        text.AppendLeft(L'0', std::clamp(minimumDigits, 0, kMaxPaddedDigits) - text.GetLength());
    out += text;
}

} // namespace

wchar_t KXString::GetDecimalPointCharacter()
{
    static const wchar_t s_cSeparator = [] {
        wchar_t sample[15] = {};
        std::swprintf(sample, std::size(sample), L"%.1f", 1.1);
        return sample[1] == L',' ? L',' : L'.';
    }();
    return s_cSeparator;
}

void KXString::FromIntStatic(wchar_t* buffer, int bufferSize, int& position, int64_t value, int minimumDigits, int base,
                             int flags)
{
    if (base > kMaxSignedBase)
        return;
    const wchar_t* sign = value < 0 ? L"-" : value > 0 && (flags & kIntPlusSign) ? L"+" : L"";
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
    CIntegerWriter(buffer, bufferSize, position).Write(sign, magnitude, minimumDigits, base, flags);
}

void KXString::FromUIntStatic(wchar_t* buffer, int bufferSize, int& position, uint64_t value, int minimumDigits,
                              int base, int flags)
{
    if (base > kMaxUnsignedBase)
        return;
    CIntegerWriter(buffer, bufferSize, position)
        .Write(flags & kIntPlusSign ? L"+" : L"", value, minimumDigits, base, flags & kUnsignedFlags);
}

void KXString::FromIntStatic(KXString& out, int64_t value, int minimumDigits, int base, int flags)
{
    int length = 0;
    FromIntStatic(out.GetBuffer(kIntegerRoom, /*exact=*/true, /*keep=*/false), kIntegerRoom, length, value,
                  minimumDigits, base, flags);
    out.ReleaseBuffer(length);
}

void KXIntString::FromUInt64(uint64_t value, int minimumDigits, int base, int flags)
{
    int length = 0;
    FromUIntStatic(GetBuffer(kIntegerRoom), kIntegerRoom, length, value, minimumDigits, base, flags);
    ReleaseBuffer(length);
}

void KXString::FromDecimalStatic(KXString& out, double value, int decimals, bool fixed, int minimumIntegerDigits,
                                 int flags)
{
    out = value < 0 ? L"-" : flags & kDecimalPlusSign ? L"+" : L"";

    double whole = 0;
    const double rest = std::modf(std::fabs(value), &whole);
    Fraction fraction;
    if (std::isfinite(value) && (rest != 0 || (fixed && decimals != -1)))
        fraction = RoundFraction(rest, decimals < 0 ? kMaxDecimals : std::min(decimals, kMaxDecimals), fixed);
    whole += fraction.carries;

    if (whole != 0 || fraction.count == 0 || !(flags & kDecimalOmitZero))
        AppendWhole(out, whole, minimumIntegerDigits);
    if (fraction.count > 0)
    {
        out += flags & kDecimalAlwaysPoint ? L'.' : GetDecimalPointCharacter();
        out += KXIntString(fraction.digits, fraction.count);
    }
}

void KXString::FromCharacter(wchar_t c)
{
    FromStringInMemoryFast(&c, c ? 1 : 0);
}
