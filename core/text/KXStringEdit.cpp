/*
 * Extracts parts of a string and trims, removes, replaces or rewrites its characters. Extraction
 * returns a new string, whereas editing changes the string itself, either in place between
 * GetBuffer and ReleaseBuffer or by assigning a result built separately. In-place edits that
 * shorten the text hand the new length to ReleaseBuffer. Several edits first look for something to
 * change and leave the buffer alone if there is nothing.
 */
#include "core/text/KXString.h"

#include "core/app/Platform.h"
#include "core/text/KXStringGlobals.h"

#include <algorithm>
#include <cwchar>

namespace
{

constexpr const wchar_t* kLineBreakCharacters = L"\r\n";
constexpr int kMaxCounterDigits = 4;

auto MemberOf(const wchar_t* set)
{
    // The zero character is excluded because wcschr would find it as the terminator of the set.
    // Only the pointer is captured, so the set must outlive the predicate.
    return [set](wchar_t c) { return set && c && std::wcschr(set, c); };
}

template <class Predicate>
KXString& TrimStart(KXString& text, Predicate trims)
{
    text.RemoveLeft(static_cast<int>(std::find_if_not(text.begin(), text.end(), trims) - text.begin()));
    return text;
}

template <class Predicate>
KXString& TrimEnd(KXString& text, Predicate trims)
{
    int length = text.GetLength();
    while (length > 0 && trims(text[length - 1]))
        length--;
    text.RemoveRight(text.GetLength() - length);
    return text;
}

// The number between the parentheses that end a text and open at the index, or 0.
int ReadCounter(const KXString& text, int open)
{
    // Rejects a missing parenthesis (-1) and one at index 0, which has no name in front of it.
    if (open < 1 || !text.EndsWith(L')'))
        return 0;
    // In "Name(12)" the parenthesis opens at 4 and the length is 8, so this takes 8 - 4 - 2 = 2
    // characters from index 5. A leading zero is refused below, so "(0)" and "(07)" are part of
    // the name.
    const KXString digits = text.Mid(open + 1, text.GetLength() - open - 2);
    if (digits.BeginsWith(L'0') || !digits.Validate(/*letters=*/false, /*digits=*/true, {}, 1, kMaxCounterDigits))
        return 0;
    return digits.GetInt();
}

} // namespace

KXString KXString::Left(int count) const
{
    if (count >= GetLength())
        return *this;
    // wcsnlen also stops at a zero character, so the result can be shorter than the count. A
    // negative count gives an empty string.
    return KXString(m_pData, static_cast<int>(wcsnlen(m_pData, std::max(count, 0))));
}

KXString KXString::Right(int count) const
{
    return Mid(GetLength() - std::clamp(count, 0, GetLength()));
}

KXString KXString::Mid(int start) const
{
    return Mid(start, GetLength());
}

KXString KXString::Mid(int start, int count) const
{
    start = std::clamp(start, 0, GetLength());
    // Limiting the count to what is left after the clamped start means that start + count cannot
    // overflow or pass the end. The whole string is then possible only from index 0.
    count = std::clamp(count, 0, GetLength() - start);
    return count == GetLength() ? *this : KXString(m_pData + start, count);
}

KXString KXString::SpanExcluding(const KXString& set, bool wholeWhenNone, bool includeDelimiter, int start) const
{
    const int delimiter = FindOneOf(set, start);
    if (delimiter < 0)
        return wholeWhenNone ? *this : KXString();
    // The flag adds one character: for "key=value" and the set "=", the result is "key" or, with
    // the delimiter, "key=". Without a delimiter the whole string counts, even if the start is not
    // 0.
    return Mid(start, delimiter - start + includeDelimiter);
}

KXString KXString::SpanExcludingReverse(const KXString& set, bool wholeWhenNone, bool includeDelimiter) const
{
    const int delimiter = ReverseFindOneOf(set);
    if (delimiter < 0)
        return wholeWhenNone ? *this : KXString();
    // For "a/b/c" and the set "/", the last delimiter is at 3, so the result is "c" from index 4
    // or "/c" from index 3.
    return Mid(delimiter + !includeDelimiter);
}

int KXString::Remove(wchar_t c)
{
    const int removed = static_cast<int>(std::count(begin(), end(), c));
    if (removed > 0)
    {
        wchar_t* characters = GetBuffer();
        ReleaseBuffer(static_cast<int>(std::remove(characters, characters + GetLength(), c) - characters));
    }
    return removed;
}

// Takes pairs of a first index and an index past the last, ordered by first index. Kept characters
// move forward within the same buffer, which works because the write position never overtakes the
// read position. The result is the number of spans, not of characters.
int KXString::RemoveSpans(const int* spans, int count)
{
    if (count < 1)
        return count;

    const int length = GetLength();
    wchar_t* characters = GetBuffer();
    int written = 0;
    int removedUpTo = 0;
    const auto keepUpTo = [&](int end) {
        for (; removedUpTo < std::min(end, length); removedUpTo++)
            characters[written++] = characters[removedUpTo];
    };
    for (const int* span = spans; span < spans + 2 * count; span += 2)
    {
        keepUpTo(span[0]);
        // The maximum lets spans overlap: {1,3} and {2,5} on "abcdefg" leave "afg".
        removedUpTo = std::max(removedUpTo, span[1]);
    }
    keepUpTo(length);
    ReleaseBuffer(written);
    return count;
}

void KXString::RemoveMid(int index, int count)
{
    // The sum is formed in 64 bits, so INT_MAX as the count removes everything from the index on.
    // A negative count puts the end before the index, and nothing is removed.
    const int span[] = {index, static_cast<int>(std::clamp<int64_t>(int64_t{index} + count, 0, GetLength()))};
    RemoveSpans(span, 1);
}

void KXString::RemoveLeftAndRight(int left, int right)
{
    left = std::clamp(left, 0, GetLength());
    // The left side takes precedence, and the right side gets at most what remains, so the kept
    // length cannot become negative.
    right = std::clamp(right, 0, GetLength() - left);
    const int kept = GetLength() - left - right;
    if (kept == GetLength())
        return;
    if (kept == 0)
        return Empty();
    wchar_t* characters = GetBuffer();
    // Source and target may overlap, which wmemmove permits and wmemcpy does not.
    std::wmemmove(characters, characters + left, kept);
    ReleaseBuffer(kept);
}

bool KXString::RemoveBefore(wchar_t c, bool including)
{
    return RemoveBeforeIndex(Find(c), including);
}

bool KXString::RemoveBeforeIndex(int index, bool including)
{
    if (index < 0)
        return false;
    RemoveLeft(std::min(index, GetLength()) + including);
    return true;
}

bool KXString::RemoveAfter(wchar_t c, bool including, int start)
{
    const int index = Find(c, start);
    if (index >= 0)
        RemoveAfterIndex(index, including);
    return index >= 0;
}

void KXString::RemoveAfterIndex(int index, bool including)
{
    // A negative index means that nothing is kept. RemoveAfter tests its search result beforehand,
    // so a character that is not found leaves the string as it is.
    if (index < 0)
        Empty();
    else if (index < GetLength())
        RemoveRight(GetLength() - index - !including);
}

bool KXString::RemoveAfterReverse(wchar_t c, bool including)
{
    // The forward search starts at the last occurrence and finds that same one. If there is none,
    // the start is -1 and Find fails too. "a.b.c" becomes "a.b" when the dot is included,
    // otherwise "a.b.".
    return RemoveAfter(c, including, ReverseFind(c));
}

KXString& KXString::Trim()
{
    return TrimStart(TrimEnd(*this, KXStringGlobals::IsSpace), KXStringGlobals::IsSpace);
}

KXString& KXString::Trim(const wchar_t* set)
{
    return TrimRight(set).TrimLeft(set);
}

KXString& KXString::TrimLeft(wchar_t c)
{
    return TrimStart(*this, [c](wchar_t other) { return other == c; });
}

KXString& KXString::TrimLeft(const wchar_t* set)
{
    return TrimStart(*this, MemberOf(set));
}

KXString& KXString::TrimRight(const wchar_t* set)
{
    return TrimEnd(*this, MemberOf(set));
}

int KXString::Replace(wchar_t from, wchar_t to)
{
    const int hits = from == to ? 0 : static_cast<int>(std::count(begin(), end(), from));
    if (hits > 0)
    {
        wchar_t* characters = GetBuffer();
        std::replace(characters, characters + GetLength(), from, to);
        // Once characters have been replaced by zero, the old length no longer describes the text,
        // so -1 is passed instead.
        ReleaseBuffer(to ? GetLength() : -1);
    }
    return hits;
}

void KXString::MapCharacters(wchar_t (*map)(wchar_t))
{
    // The map runs once here and again for the change, so it must give the same result for the
    // same character.
    if (std::all_of(begin(), end(), [map](wchar_t c) { return map(c) == c; }))
        return;
    wchar_t* characters = GetBuffer();
    std::transform(characters, characters + GetLength(), characters, map);
    ReleaseBuffer(GetLength());
}

KXString& KXString::Upper()
{
    MapCharacters(KXStringGlobals::ToUpper);
    return *this;
}

KXString& KXString::Lower()
{
    MapCharacters(KXStringGlobals::ToLower);
    return *this;
}

void KXString::FixLineBreaks(bool tidy, const KXString& lineBreak)
{
    if (tidy)
        Trim(kLineBreakCharacters);
    if (FindOneOf(kLineBreakCharacters) < 0)
        return;

    const auto isBreak = MemberOf(kLineBreakCharacters);
    std::wstring fixed;
    wchar_t previous = L'\0';
    for (const wchar_t c : *this)
    {
        // Tidying makes one break of any run, whereas otherwise only a line feed right after a
        // carriage return belongs to the break before it. "a\r\n\n\rb" thus has one break when
        // tidied and three when not.
        const bool continuesBreak = tidy ? isBreak(previous) : previous == L'\r' && c == L'\n';
        if (!isBreak(c))
            fixed += c;
        else if (!continuesBreak)
            fixed += lineBreak.GetView();
        previous = c;
    }
    *this = KXString(fixed);
}

void KXString::IncrementString(bool restart)
{
    const int open = ReverseFind(L'(');
    const int counter = ReadCounter(*this, open);
    // "Name" becomes "Name (1)" and then "Name (2)". A restart turns "Name (5)" into "Name (1)",
    // but a counter of 1 still goes on to 2, so the name changes in either case.
    Format(L"%s(%d)", counter ? Left(open) : *this + L' ', restart && counter >= 2 ? 1 : counter + 1);
}

// The leading :: in the body selects the global function; without it the name would refer to this
// method.
bool KXString::OutputDebugString(bool newLine) const
{
    ::OutputDebugString(newLine ? *this + L"\r\n" : *this);
    return true;
}
