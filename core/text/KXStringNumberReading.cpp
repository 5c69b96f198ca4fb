#include "core/text/KXString.h"

#include "core/text/KXStringGlobals.h"
#include "core/text/KXStringToInteger.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace
{

// Further digits of a fraction are below what a double resolves, unless all before them are zeros.
constexpr long double kMaxFractionDigits = 1e18L;
// Beyond the range of a double either way, and within that of a long double.
constexpr double kMaxExponent = 1000;

struct Decimal
{
    double value;
    int end;
};

// A number without an exponent. There is none when the text or the limit ends before its first digit could stand.
std::optional<Decimal> ReadDecimal(const wchar_t* text, int position, int limit, bool anySeparator)
{
    if (position >= limit || !text[position])
        return {};
    while (position < limit && (text[position] == L' ' || text[position] == L'+'))
        position++;
    const bool negative =
        position < limit && (text[position] == L'-' || text[position] == KXStringGlobals::kFigureDash);
    position += negative;
    if (position >= limit)
        return {};

    long double whole = 0;
    long double fraction = 0;
    long double scale = 1;
    bool inFraction = false;
    for (; position < limit; position++)
    {
        const wchar_t c = text[position];
        if (!inFraction && (c == L'.' || c == L','))
        {
            inFraction = anySeparator || c == KXString::GetDecimalPointCharacter();
        }
        else if (!KXStringGlobals::IsDigit(c))
        {
            break;
        }
        else if (!inFraction)
        {
            whole = std::min<long double>(whole * 10 + (c - L'0'), DBL_MAX);
        }
        else if (fraction < kMaxFractionDigits)
        {
            fraction = fraction * 10 + (c - L'0');
            scale *= 10;
        }
    }
    const auto value = static_cast<double>(whole + fraction / scale);
    return Decimal{negative ? -value : value, position};
}

double Scale(double value, double exponent)
{
    const long double scaled = value * std::pow(10.0L, std::trunc(std::clamp(exponent, -kMaxExponent, kMaxExponent)));
    return static_cast<double>(std::clamp<long double>(scaled, -DBL_MAX, DBL_MAX));
}

const wchar_t* SkipHexPrefix(const KXString& text)
{
    return text.GetString() + (text.BeginsWith(L"0x") ? 2 : 0);
}

} // namespace

uint64_t ParseClampedInteger(const wchar_t* text, int* stop, int base, uint64_t maximum, uint64_t maximumNegative)
{
    if (!text)
        text = L"";

    int position = 0;
    while (KXStringGlobals::IsSpace(text[position]))
        position++;
    const bool negative = text[position] == L'-';
    if (negative || text[position] == L'+')
        position++;

    const uint64_t limit = negative ? maximumNegative : maximum;
    uint64_t value = 0;
    for (int digit; (digit = KXStringGlobals::GetHexDigit(text[position])) >= 0 && digit < base; position++)
    {
        if (value > (limit - digit) / base)
        {
            value = limit;
            break;
        }
        value = value * base + digit;
    }
    if (stop)
        *stop = position;
    return negative ? 0 - value : value;
}

int KXString::GetInt() const
{
    return KXStringToInteger<int>::Get(m_pData);
}

unsigned KXString::GetUInt() const
{
    return KXStringToInteger<unsigned>::Get(m_pData);
}

int64_t KXString::GetInt64() const
{
    return KXStringToInteger<int64_t>::Get(m_pData);
}

uint64_t KXString::GetUInt64() const
{
    return KXStringToInteger<uint64_t>::Get(m_pData);
}

unsigned KXString::GetHex() const
{
    return KXStringToInteger<unsigned, 16>::Get(SkipHexPrefix(*this));
}

void* KXString::GetPointer() const
{
    return reinterpret_cast<void*>(KXStringToInteger<uintptr_t, 16>::Get(SkipHexPrefix(*this)));
}

double KXString::GetDouble(const wchar_t* text, int* stop, bool anySeparator, int maximumLength, bool allowExponent)
{
    const std::optional<Decimal> number = text ? ReadDecimal(text, 0, maximumLength, anySeparator) : std::nullopt;
    if (!number)
        return 0;

    auto [value, end] = *number;
    if (allowExponent && end < maximumLength && (text[end] == L'e' || text[end] == L'E'))
    {
        const Decimal exponent =
            ReadDecimal(text, end + 1, maximumLength, /*anySeparator=*/true).value_or(Decimal{0, end + 1});
        value = Scale(value, exponent.value);
        end = exponent.end;
    }
    if (stop)
        *stop = end;
    return value;
}
