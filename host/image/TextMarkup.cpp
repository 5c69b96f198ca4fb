#include "host/image/TextMarkup.h"

#include "core/services/Colors.h"

#include <glib.h>

namespace
{

constexpr size_t kMaxColorDigits = 8;
constexpr size_t kMaxSizeDigits = 3;
constexpr gunichar kReplacementCharacter = 0xFFFD;

bool Take(std::wstring_view& text, std::wstring_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

std::optional<uint32_t> TakeNumber(std::wstring_view& text, int base, size_t maxDigits)
{
    std::optional<uint32_t> number;
    for (size_t count = 0; count < maxDigits && !text.empty() && text[0] > 0 && text[0] <= L'z'; ++count)
    {
        const int digit = g_ascii_xdigit_value(static_cast<char>(text[0]));
        if (digit < 0 || digit >= base)
            break;
        number = number.value_or(0) * base + digit;
        text.remove_prefix(1);
    }
    return number;
}

bool TakeColor(std::wstring_view& text, std::optional<uint32_t>& color)
{
    const std::optional<uint32_t> number = TakeNumber(text, 16, kMaxColorDigits);
    color = SwapRedAndBlue(number.value_or(0));
    return number && Take(text, L"\"");
}

bool TakeAttribute(std::wstring_view& text, MarkedText::Span& span)
{
    if (Take(text, L" color=\"#"))
        return TakeColor(text, span.color);
    if (Take(text, L" bgcolor=\"#"))
        return TakeColor(text, span.background);
    if (!Take(text, L" size=\""))
        return false;
    span.sizePercent = TakeNumber(text, 10, kMaxSizeDigits).value_or(0);
    return span.sizePercent > 0 && Take(text, L"%\"");
}

// Leaves the text as it is unless it starts with a whole, well-formed tag.
std::optional<MarkedText::Span> TakeOpeningTag(std::wstring_view& text)
{
    std::wstring_view rest = text;
    if (!Take(rest, L"<font"))
        return {};
    MarkedText::Span span;
    do
    {
        if (!TakeAttribute(rest, span))
            return {};
    } while (!Take(rest, L">"));
    text = rest;
    return span;
}

bool IsLineBreak(wchar_t character)
{
    return character == L'\n' || character == L'\r' || character == L'\u2028' || character == L'\u2029';
}

void AppendUtf8(std::string& text, gunichar character)
{
    char bytes[6];
    text.append(bytes, g_unichar_to_utf8(g_unichar_validate(character) ? character : kReplacementCharacter, bytes));
}

} // namespace

MarkedText MarkedText::Parse(std::wstring_view text, bool singleLine)
{
    MarkedText result;
    std::vector<size_t> open;
    while (!text.empty())
    {
        if (std::optional<Span> span = TakeOpeningTag(text))
        {
            span->start = result.text.size();
            open.push_back(result.spans.size());
            result.spans.push_back(*span);
        }
        else if (!open.empty() && Take(text, L"</font>"))
        {
            result.spans[open.back()].end = result.text.size();
            open.pop_back();
        }
        else
        {
            AppendUtf8(result.text, singleLine && IsLineBreak(text[0]) ? L' ' : text[0]);
            text.remove_prefix(1);
        }
    }
    for (const size_t index : open)
        result.spans[index].end = result.text.size();
    return result;
}
