/*
 * Searches, orders and checks wide text, with case and accents ignored on request. Searching and
 * ordering both fold one character at a time, first to its base letter and then to lower case, so
 * a character is compared with exactly one other. Character classes and decompositions come from
 * utf8proc, while ASCII takes a short cut where it can. Nothing is kept between calls.
 */
#include "host/tools/StringHelper.h"

#include <algorithm>
#include <cwchar>
#include <utf8proc.h>

namespace
{

// The Latin, Greek and Cyrillic letters that a keyboard might lack.
constexpr wchar_t kFirstAccented = 0xC0;
constexpr wchar_t kLastAccented = 0x4FF;

// Where wchar_t is signed, a negative value must not pass as ASCII.
bool GetIsASCII(wchar_t c)
{
    return c >= 0 && c < 0x80;
}

bool GetIsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool GetIsWordCharacter(wchar_t c)
{
    const utf8proc_category_t category = utf8proc_category(c);
    // This range of categories spans letters, marks and numbers. Punctuation, the underscore
    // included, and the terminating null lie outside it and so end a word.
    return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_NO;
}

wchar_t FoldCase(wchar_t c)
{
    if (GetIsASCII(c))
        return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c;
    // Going through upper case joins letters that share a capital: both "ς" and "σ" become "Σ" and
    // then "σ".
    return utf8proc_tolower(utf8proc_toupper(c));
}

wchar_t GetBaseLetter(wchar_t c)
{
    if (GetIsASCII(c))
        return c;

    // Unicode has no decomposition for a stroke.
    constexpr std::wstring_view kStroked = L"ØøĐđĦħŁłŦŧ";
    constexpr std::wstring_view kUnstroked = L"OoDdHhLlTt";
    if (const size_t index = kStroked.find(c); index != kStroked.npos)
        return kUnstroked[index];

    utf8proc_int32_t parts[4];
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK);
    const bool oneLetter = utf8proc_decompose_char(c, parts, std::size(parts), options, nullptr) == 1;
    // "é" leaves just "e" once its mark is stripped. A character that leaves several parts or none
    // stays as it is, and so does a symbol such as "≠", which would otherwise turn into "=".
    return oneLetter && GetIsWordCharacter(c) ? parts[0] : c;
}

wchar_t Fold(wchar_t c, int flags)
{
    if (flags & IStringHelper::FIND_NO_ACCENTS)
        c = GetBaseLetter(c);
    return flags & IStringHelper::FIND_NO_CASE ? FoldCase(c) : c;
}

// The end of the match that starts at `text`, or null.
const wchar_t* Match(const wchar_t* text, const wchar_t* pattern, int flags)
{
    for (; *pattern; ++text, ++pattern)
    {
        // A text that ends before the pattern fails here, so nothing is read beyond its null.
        if (*text != *pattern && (!*text || Fold(*text, flags) != Fold(*pattern, flags)))
            return nullptr;
    }
    return text;
}

template <class T>
int Order(const T& first, const T& second)
{
    return (second < first) - (first < second);
}

// Cuts the leading run of digits off the text, and gives it without its leading zeros.
std::wstring_view TakeNumber(std::wstring_view& text)
{
    std::wstring_view digits(text.begin(), std::find_if_not(text.begin(), text.end(), GetIsDigit));
    text.remove_prefix(digits.size());
    // For "000" the search finds nothing and the minimum takes the whole run, so zero becomes an
    // empty view.
    digits.remove_prefix(std::min(digits.find_first_not_of(L'0'), digits.size()));
    return digits;
}

int CompareFolded(std::wstring_view first, std::wstring_view second, int flags, bool numbers)
{
    while (!first.empty() && !second.empty())
    {
        int order = 0;
        if (numbers && GetIsDigit(first[0]) && GetIsDigit(second[0]))
        {
            const std::wstring_view a = TakeNumber(first);
            const std::wstring_view b = TakeNumber(second);
            // Without leading zeros the longer number is the greater, so "9" comes before "10",
            // and numbers of any length compare without overflow.
            order = Order(std::pair(a.size(), a), std::pair(b.size(), b));
        }
        else
        {
            order = Order(Fold(first[0], flags), Fold(second[0], flags));
            first.remove_prefix(1);
            second.remove_prefix(1);
        }
        if (order != 0)
            return order;
    }
    // At least one text is used up here, so the one with something left comes last. With numbers,
    // "a01" and "a1" are equal.
    return Order(first.size(), second.size());
}

std::wstring_view GetView(const wchar_t* text, int length = -1)
{
    if (!text)
        return {};
    // With a length given, the text needs no null within it.
    return {text, length < 0 ? std::wcslen(text) : wcsnlen(text, length)};
}

} // namespace

int StringHelper::Find(const wchar_t* text, const wchar_t* pattern, int flags)
{
    // An empty pattern is found at 0 even in a null text.
    if (!pattern || !*pattern)
        return 0;

    for (const wchar_t* start = text; start && *start; ++start)
    {
        const wchar_t* end = Match(start, pattern, flags);
        const auto beginsWord = [&] { return start == text || !GetIsWordCharacter(start[-1]); };
        // Looking for the whole word "cat" in "concat cat" passes over 3, which follows an "n",
        // and gives 7. At the very start there is no character before to look at.
        if (end && (!(flags & (FIND_AT_WORD_START | FIND_WHOLE_WORD)) || beginsWord()) &&
            (!(flags & FIND_WHOLE_WORD) || !GetIsWordCharacter(*end)))
            return static_cast<int>(start - text);
        if (flags & FIND_AT_START)
            break;
    }
    return -1;
}

int StringHelper::Compare(const wchar_t* first, const wchar_t* second, int mode, bool ascending, int length)
{
    const std::wstring_view a = GetView(first, length);
    const std::wstring_view b = GetView(second, length);
    const bool numbers = mode & COMPARE_NATURAL;
    const int flags = mode & (COMPARE_NO_CASE | COMPARE_NATURAL) ? FIND_NO_CASE : 0;

    int order = 0;
    // Accents count only between texts that are otherwise equal: "é" sorts before "f" despite its
    // higher code point, but after "e".
    if (flags != 0 && !(mode & COMPARE_BY_CODE_POINT))
        order = CompareFolded(a, b, flags | FIND_NO_ACCENTS, numbers);
    if (order == 0)
        order = CompareFolded(a, b, flags, numbers);
    return ascending ? order : -order;
}

bool StringHelper::GetMatchesTypedNavigation(const wchar_t* itemText, const wchar_t* typed)
{
    return Find(itemText, typed, FIND_NO_CASE | FIND_NO_ACCENTS | FIND_AT_START) == 0;
}

KXXString StringHelper::GetAccentedVariants(wchar_t letter)
{
    KXString variants;
    for (wchar_t c = kFirstAccented; c <= kLastAccented; ++c)
    {
        // Case is kept, so "e" yields "é" but not "É". A letter without an accent is its own base,
        // hence the first test.
        if (c != letter && GetBaseLetter(c) == letter)
            variants += c;
    }
    return KXXString(variants);
}

void StringHelper::RemoveAccents(wchar_t* text)
{
    for (; text && *text; ++text)
        *text = GetBaseLetter(*text);
}

bool StringHelper::GetIsAcceptableText(const wchar_t* text)
{
    const std::wstring_view characters = GetView(text);
    // Null or empty text passes. Surrogates and values beyond Unicode are refused, as are control
    // characters other than these three.
    return std::all_of(characters.begin(), characters.end(), [](wchar_t c) {
        return c == L'\t' || c == L'\n' || c == L'\r' ||
               (utf8proc_codepoint_valid(c) && utf8proc_category(c) != UTF8PROC_CATEGORY_CC);
    });
}
