/*
 * Compares, hashes and searches text, with or without regard to case. Comparisons share one
 * character loop that ignores case by folding both sides to lower case. The hash folds in the same
 * way, so texts that compare equal under a case setting also hash equal under it. Searches return
 * -1 when nothing is found, and those that work on a view have its npos translated.
 */
#include "core/text/KXString.h"

#include "core/text/KXHash.h"
#include "core/text/KXStringGlobals.h"

#include <algorithm>

namespace
{

constexpr uint64_t kHashFactor = 65599;

wchar_t Fold(wchar_t c, bool caseSensitive)
{
    return caseSensitive ? c : KXStringGlobals::ToLower(c);
}

// Returns the difference of the first pair that still differs after folding, so callers can rely
// on its sign but not on its size. A zero on both sides ends the loop early, which is why INT_MAX
// as the count means "up to the terminator".
int CompareCharacters(const wchar_t* a, const wchar_t* b, int count, bool caseSensitive)
{
    for (int index = 0; index < count; index++)
    {
        if (a[index] != b[index])
        {
            // Two 32-bit characters can lie further apart than an int can hold. Widening and
            // clamping keep the sign right.
            const int64_t difference = int64_t{Fold(a[index], caseSensitive)} - Fold(b[index], caseSensitive);
            if (difference != 0)
                return static_cast<int>(std::clamp<int64_t>(difference, INT_MIN, INT_MAX));
        }
        if (!a[index])
            break;
    }
    return 0;
}

int ToIndex(size_t position)
{
    return position == std::wstring_view::npos ? -1 : static_cast<int>(position);
}

size_t ToBackwardStart(int start)
{
    return start < 0 ? std::wstring_view::npos : start;
}

} // namespace

template <>
uint64_t KXHash::HashString<wchar_t>(const wchar_t* text, bool caseSensitive)
{
    // "ab" gives 97 * 65599 + 98 = 6363201. Longer texts wrap around modulo 2^64, and a null text
    // hashes to 0 like an empty one.
    uint64_t hash = 0;
    for (; text && *text; text++)
        hash = hash * kHashFactor + static_cast<uint64_t>(Fold(*text, caseSensitive));
    return hash;
}

uint32_t KXString::GetHash(const wchar_t* text, bool noCase)
{
    return static_cast<uint32_t>(KXHash::HashString(text, !noCase));
}

int KXString::Compare(const wchar_t* text, bool caseSensitive) const
{
    return text == m_pData ? 0 : CompareCharacters(m_pData, text ? text : L"", INT_MAX, caseSensitive);
}

bool KXString::IsEqual(const wchar_t* text, bool caseSensitive) const
{
    return Compare(text, caseSensitive) == 0;
}

int KXString::CompareLeft(const wchar_t* text, bool caseSensitive, int resultIfEmpty) const
{
    const int length = GetLength(text);
    // No length check is needed: if this string is shorter, its terminator meets a character of
    // the text. "ab" against "abc" yields 0 - 99.
    return length == 0 ? resultIfEmpty : CompareCharacters(m_pData, text, length, caseSensitive);
}

int KXString::CompareRight(const wchar_t* text, bool caseSensitive, int resultIfEmpty) const
{
    const int length = GetLength(text);
    if (length == 0)
        return resultIfEmpty;
    // The length has to be checked first, as end() - length would otherwise point in front of the
    // characters.
    return length > GetLength() ? -1 : CompareCharacters(end() - length, text, length, caseSensitive);
}

bool KXString::BeginsWith(const wchar_t* text, bool noCase) const
{
    return CompareLeft(text, !noCase) == 0;
}

bool KXString::EndsWith(const wchar_t* text, bool noCase) const
{
    return CompareRight(text, !noCase) == 0;
}

bool KXString::BeginsWith(wchar_t c, bool noCase) const
{
    return Fold(GetAt(0), !noCase) == Fold(c, !noCase);
}

bool KXString::EndsWith(wchar_t c, bool noCase) const
{
    return Fold(GetAt(GetLength() - 1), !noCase) == Fold(c, !noCase);
}

int KXString::Find(const wchar_t* text, int start) const
{
    // An empty text is found at the start index itself, but not when that index is at or past the
    // end.
    return start < 0 || start >= GetLength() ? -1 : ToIndex(GetView().find(text ? text : L"", start));
}

int KXString::Find(wchar_t c, int start) const
{
    return start < 0 || !c ? -1 : ToIndex(GetView().find(c, start));
}

int KXString::FindOneOf(const wchar_t* set, int start) const
{
    return start < 0 || !set ? -1 : ToIndex(GetView().find_first_of(set, start));
}

int KXString::ReverseFind(wchar_t c, int start) const
{
    return ToIndex(GetView().rfind(c, ToBackwardStart(start)));
}

int KXString::ReverseFind(const wchar_t* text, bool caseSensitive) const
{
    const int length = GetLength(text);
    // Counts down from the last place where the text fits. A longer text makes the index negative
    // at once, and an empty one is never found.
    for (int index = GetLength() - length; length > 0 && index >= 0; index--)
    {
        if (CompareCharacters(m_pData + index, text, length, caseSensitive) == 0)
            return index;
    }
    return -1;
}

int KXString::ReverseFindOneOf(const wchar_t* set, int start) const
{
    return set ? ToIndex(GetView().find_last_of(set, ToBackwardStart(start))) : -1;
}
