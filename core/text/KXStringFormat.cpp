#include "core/text/KXString.h"

#include "core/text/KXCharacterHelper.h"
#include "core/text/KXStringGlobals.h"
#include "core/text/KXStringToInteger.h"

#include <algorithm>
#include <cwchar>

namespace
{

using Argument = KXString::CFormatArgument;

constexpr int kAbsent = -1;
constexpr int kIntegerWindow = 128;
constexpr int kHexDigits32 = 8;
constexpr int kHexDigits64 = 16;
constexpr const wchar_t* kNullText = L"(null)";

struct Conversion
{
    bool padWithSpaces = false;
    int width = kAbsent;
    int precision = kAbsent;
    wchar_t kind = L'\0'; // Stays NUL when the format ends first.

    int GetMinimumDigits() const { return width != kAbsent ? width : precision; }
    int GetMaximumLength() const { return width != kAbsent ? width : INT_MAX; }
    int GetIntegerFlags() const { return padWithSpaces ? KXString::kIntPadWithSpaces : 0; }
};

bool Skip(const wchar_t*& format, wchar_t c)
{
    if (*format != c)
        return false;
    format++;
    return true;
}

int ReadNumber(const wchar_t*& format, int valueWhenAbsent)
{
    if (!KXStringGlobals::IsDigit(*format))
        return valueWhenAbsent;
    const int number = KXStringToInteger<int>::Get(format);
    while (KXStringGlobals::IsDigit(*format))
        format++;
    return number;
}

// Every integer has 64 bits, so a prefix means nothing. Before any other conversion it is ordinary text.
void SkipLengthPrefix(const wchar_t*& format, std::wstring_view prefix, std::wstring_view kinds)
{
    if (std::wcsncmp(format, prefix.data(), prefix.size()) == 0 && kinds.find(format[prefix.size()]) != kinds.npos)
        format += prefix.size();
}

Conversion ReadConversion(const wchar_t*& format)
{
    Conversion conversion;
    conversion.padWithSpaces = Skip(format, L' ');
    conversion.width = ReadNumber(format, kAbsent);
    if (Skip(format, L'.'))
        conversion.precision = ReadNumber(format, 0);
    SkipLengthPrefix(format, L"l", L"dsxu");
    SkipLengthPrefix(format, L"I64", L"du");
    if (*format)
        conversion.kind = *format++;
    return conversion;
}

void AppendUnsigned(KXString& out, uint64_t value, int digits, int base, int flags)
{
    wchar_t window[kIntegerWindow];
    int length = 0;
    KXString::FromUIntStatic(window, kIntegerWindow, length, value, digits, base, flags);
    out.Append(window, length);
}

void AppendSigned(KXString& out, int64_t value, int digits, int flags)
{
    if (value < 0)
        out += L'-';
    AppendUnsigned(out, value < 0 ? 0 - static_cast<uint64_t>(value) : value, digits, 10, flags);
}

void AppendHexadecimal(KXString& out, uint64_t value, int digits, int flags)
{
    // A negative 32-bit value has been widened on its way here.
    if (digits <= kHexDigits32 && value >> 32 == UINT32_MAX)
        value &= UINT32_MAX;
    AppendUnsigned(out, value, digits, 16, flags);
}

void AppendDecimal(KXString& out, double value, const Conversion& conversion)
{
    KXString text;
    text.FromDecimal(value, conversion.precision, /*fixed=*/conversion.precision != kAbsent, conversion.width);
    out += text;
}

void AppendText(KXString& out, const Argument& argument, int maximumLength)
{
    if (argument.m_nType == Argument::kString && argument.m_pString)
    {
        out.Append(*argument.m_pString, std::min(argument.m_pString->GetLength(), maximumLength));
    }
    else if (argument.m_nType == Argument::kWide && argument.m_pWide)
    {
        out.Append(argument.m_pWide, static_cast<int>(wcsnlen(argument.m_pWide, maximumLength)));
    }
    else if (argument.m_nType == Argument::kUTF8 && argument.m_pUTF8)
    {
        KXString text;
        text.FromUTF8NoNullTermination(argument.m_pUTF8, maximumLength);
        out += text;
    }
    else if (argument.m_nType == Argument::kWide || argument.m_nType == Argument::kUTF8)
    {
        out += kNullText;
    }
}

// False when the conversion takes no argument.
bool AppendConversion(KXString& out, const Conversion& conversion, const Argument& argument)
{
    const int64_t integer = argument.m_nType == Argument::kInteger ? argument.m_nInteger : 0;
    const int digits = conversion.GetMinimumDigits();
    const int flags = conversion.GetIntegerFlags();
    switch (conversion.kind)
    {
    case L'c':
        if (integer > 0 && integer <= KXCharacterHelper::kMaxCharacter)
            out += static_cast<wchar_t>(integer);
        return true;
    case L'd':
    case L'i':
        AppendSigned(out, integer, digits, flags);
        return true;
    case L'u':
        AppendUnsigned(out, integer, digits, 10, flags);
        return true;
    case L'x':
        AppendHexadecimal(out, integer, digits, flags | KXString::kIntLowerCase);
        return true;
    case L'X':
        AppendHexadecimal(out, integer, digits, flags);
        return true;
    case L'h':
        AppendHexadecimal(out, integer, std::max(digits, kHexDigits32), flags | KXString::kIntHexPrefix);
        return true;
    case L'p':
        AppendHexadecimal(out, integer, std::max(digits, kHexDigits64), flags);
        return true;
    case L'f':
        AppendDecimal(out, argument.m_nType == Argument::kDouble ? argument.m_dDouble : 0, conversion);
        return true;
    case L's':
    case L'S':
        AppendText(out, argument, conversion.GetMaximumLength());
        return true;
    default:
        out += conversion.kind;
        return false;
    }
}

KXString Expand(const wchar_t* format, const Argument* arguments, int count)
{
    if (!arguments)
        return format;
    KXString text;
    KXStringFormat::BuildFormatString(format, arguments, count, text);
    return text;
}

} // namespace

void KXStringFormat::BuildFormatString(const wchar_t* format, const Argument* arguments, int count, KXString& out)
{
    for (int next = 0; format && *format;)
    {
        const size_t literal = std::wcscspn(format, L"%");
        out.Append(format, static_cast<int>(literal));
        format += literal;
        if (Skip(format, L'%') &&
            AppendConversion(out, ReadConversion(format), arguments && next < count ? arguments[next] : Argument()))
            next++;
    }
}

void KXString::FormatV(const wchar_t* format, const CFormatArgument* arguments, int count)
{
    *this = Expand(format, arguments, count);
}

void KXString::AppendFormatV(const wchar_t* format, const CFormatArgument* arguments, int count)
{
    *this += Expand(format, arguments, count);
}

void KXString::FromPointer(const void* pointer)
{
    Format(L"%p", pointer);
}
