/*
 * Finds, counts, replaces and extracts parts of a string. Counting and replacing share FindHits,
 * which lists matches from left to right without overlap; Replace then builds the result from the
 * pieces between them. The span methods look for text between an opening and a closing delimiter,
 * and all of them rest on GetSpanOffsets, which leaves the matching of nested pairs to
 * FindSpanEnd.
 */
#include "core/text/KXString.h"

#include "core/containers/KXStringArray.h"
#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "core/text/KXStringGlobals.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{

struct KXStringReplaceHit
{
    int pattern = 0;
    int position = -1;
};

int FindText(const KXString& text, const wchar_t* pattern, int start, bool caseSensitive)
{
    return caseSensitive ? text.Find(pattern, start) : text.FindNoCase(pattern, start);
}

// The text needs no length: its terminator differs from the pattern's characters, so the
// comparison ends there at the latest. An empty pattern stands everywhere.
bool GetStandsAt(const wchar_t* text, std::wstring_view pattern, bool caseSensitive)
{
    const auto matches = [caseSensitive](wchar_t a, wchar_t b) {
        return a == b || (!caseSensitive && KXStringGlobals::ToLower(a) == KXStringGlobals::ToLower(b));
    };
    return std::equal(pattern.begin(), pattern.end(), text, matches);
}

std::wstring_view View(const wchar_t* text)
{
    return text ? text : L"";
}

// Patterns must not be empty, or the position would stop advancing; both callers turn such
// patterns away. Each view must also cover a whole terminated string, because its data is passed
// on as a plain pointer.
std::vector<KXStringReplaceHit> FindHits(const KXString& text, const std::vector<std::wstring_view>& patterns,
                                         bool caseSensitive, int maximum)
{
    // A pattern is searched again only once the position has passed its next match, which keeps this linear.
    constexpr int kNotSearched = -2;
    std::vector<int> nextMatches(patterns.size(), kNotSearched);

    std::vector<KXStringReplaceHit> hits;
    for (int position = 0; std::ssize(hits) < maximum;)
    {
        KXStringReplaceHit hit;
        for (int pattern = 0; pattern < std::ssize(patterns); pattern++)
        {
            int& match = nextMatches[pattern];
            // Here -1 means that no match is left, so that pattern is not searched again, while -2
            // is below any position and forces the first search.
            if (match != -1 && match < position)
                match = FindText(text, patterns[pattern].data(), position, caseSensitive);
            // The leftmost match wins, and on a tie the pattern listed first: with "a" and "ab"
            // both at 0, "a" is taken.
            if (match >= 0 && (hit.position < 0 || match < hit.position))
                hit = {pattern, match};
        }
        if (hit.position < 0)
            break;
        hits.push_back(hit);
        // Going on behind the match keeps hits apart, so "aa" is found twice in "aaaa", at 0 and
        // 2.
        position = hit.position + static_cast<int>(patterns[hit.pattern].size());
    }
    return hits;
}

// The index of the delimiter that closes a span whose content begins at the position, or -1.
int FindSpanEnd(const KXString& text, int position, std::wstring_view open, std::wstring_view close, bool caseSensitive,
                bool nested)
{
    // In "(a(b)c)" with content from 1, the bracket at 2 raises the depth to 2, the one at 4
    // lowers it to 1, and the one at 6 closes the span. When not nested, the answer is 4. The
    // opener is tested first, so nested searches need two different delimiters.
    for (int depth = 1; position < text.GetLength();)
    {
        const wchar_t* rest = text.GetString() + position;
        if (nested && !open.empty() && GetStandsAt(rest, open, caseSensitive))
        {
            position += static_cast<int>(open.size());
            depth++;
        }
        else if (!GetStandsAt(rest, close, caseSensitive))
        {
            position++;
        }
        else if (--depth == 0)
        {
            return position;
        }
        else
        {
            position += static_cast<int>(close.size());
        }
    }
    return -1;
}

} // namespace

int KXString::FindNoCase(const wchar_t* text, int start, bool returnEnd) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    IStringHelper* helper = GetStringHelper();
    // The helper searches from the start position, so its offset is relative: start 2 and offset 3
    // give 5, or 9 with returnEnd and a pattern of four characters. Without a helper nothing is
    // found.
    const int offset = helper ? helper->Find(m_pData + start, text, IStringHelper::FIND_NO_CASE) : -1;
    return offset < 0 ? -1 : start + offset + (returnEnd ? GetLength(text) : 0);
}

int KXString::GetSubAppearanceCount(const wchar_t* text, bool caseSensitive) const
{
    if (GetLength(text) == 0)
        return 0;
    return static_cast<int>(FindHits(*this, {text}, caseSensitive, INT_MAX).size());
}

int KXString::Replace(const wchar_t* const* from, const wchar_t* const* to, int count, bool caseSensitive, int maximum,
                      bool keepMatchedText, const wchar_t* before, const wchar_t* after)
{
    std::vector<std::wstring_view> patterns;
    for (int index = 0; index < count; index++)
    {
        // One null or empty pattern cancels the whole replacement and leaves the string as it was.
        if (patterns.emplace_back(View(from[index])).empty())
            return 0;
    }
    // Searching without regard to case needs the string helper, so without one the search falls
    // back to exact case.
    const auto hits = FindHits(*this, patterns, caseSensitive || !GetStringHelper(), maximum);
    if (hits.empty())
        return 0;

    const std::wstring_view text = GetView();
    // Run twice, first to add up the length and then to copy, so the buffer is allocated once at
    // its final size. Both passes have to yield the same pieces.
    const auto forEachPiece = [&](auto take) {
        size_t copied = 0;
        for (const auto& [pattern, position] : hits)
        {
            const std::wstring_view matched = text.substr(position, patterns[pattern].size());
            take(text.substr(copied, position - copied));
            take(View(before));
            // Keeping the matched text turns a replacement into a wrapping: "cat" with "<" before
            // and ">" after becomes "<cat>". A null replacement deletes the match.
            take(keepMatchedText ? matched : View(to ? to[pattern] : nullptr));
            take(View(after));
            copied = position + matched.size();
        }
        take(text.substr(copied));
    };

    size_t length = 0;
    forEachPiece([&](std::wstring_view piece) { length += piece.size(); });
    // The sum is kept in size_t and checked here, before the casts to int below.
    if (length >= INT_MAX)
        throw std::bad_alloc();

    // Built apart from this string, because the pieces are views into its buffer.
    KXString replaced;
    wchar_t* out = replaced.GetBuffer(static_cast<int>(length));
    forEachPiece([&](std::wstring_view piece) { out = std::copy(piece.begin(), piece.end(), out); });
    replaced.ReleaseBuffer(static_cast<int>(length));
    *this = replaced;
    return static_cast<int>(hits.size());
}

int KXString::Replace(const wchar_t* from, const wchar_t* to)
{
    return Replace(&from, &to, 1);
}

int KXString::ReplaceNoCase(const wchar_t* from, const wchar_t* to, int maximum)
{
    return Replace(&from, &to, 1, /*caseSensitive=*/false, maximum);
}

int KXString::ReplaceMultiple(const KXStringArray& from, const KXStringArray& to, bool caseSensitive)
{
    const std::vector<const wchar_t*> patterns(from.begin(), from.end());
    const std::vector<const wchar_t*> replacements(to.begin(), to.end());
    // Entries of the longer array that have no partner are ignored.
    return Replace(patterns.data(), replacements.data(), std::min(from.GetCount(), to.GetCount()), caseSensitive);
}

bool KXString::GetSpanOffsets(int& start, int& end, const wchar_t* open, const wchar_t* close, bool caseSensitive,
                              int from, bool includeDelimiters, ERecursiveSpanModes mode, bool toEndWhenUnclosed) const
{
    // On failure both stay -1, which gives GetSpan a length of 0.
    start = end = -1;
    const int opening = FindText(*this, open, from, caseSensitive);
    if (opening < 0)
        return false;

    const int content = opening + GetLength(open);
    const int closing = FindSpanEnd(*this, content, View(open), View(close), caseSensitive, mode != kSpansFlat);
    if (closing < 0 && !toEndWhenUnclosed)
        return false;

    start = includeDelimiters ? opening : content;
    // For "[" and "]" in "x[ab]y" the offsets are 2 and 4, or 1 and 5 with delimiters. An unclosed
    // span ends at the end of the string, with no delimiter to add.
    end = closing < 0 ? GetLength() : closing + (includeDelimiters ? GetLength(close) : 0);
    return true;
}

KXString KXString::GetSpan(const wchar_t* open, const wchar_t* close, bool caseSensitive, int from,
                           bool includeDelimiters, bool toEndWhenUnclosed, ERecursiveSpanModes mode) const
{
    int start = 0;
    int end = 0;
    GetSpanOffsets(start, end, open, close, caseSensitive, from, includeDelimiters, mode, toEndWhenUnclosed);
    return Mid(start, end - start);
}

bool KXString::GetAllSpans(KXNumberArray<int>& out, const wchar_t* open, const wchar_t* close, bool caseSensitive,
                           int from, bool includeDelimiters, ERecursiveSpanModes mode, bool clear) const
{
    if (clear)
        out.RemoveAll();
    int start = 0;
    int end = 0;
    while (GetSpanOffsets(start, end, open, close, caseSensitive, from, includeDelimiters, mode))
    {
        out.Add(start);
        out.Add(end);
        // The outermost mode resumes at the end of the span, so spans inside it are not listed.
        // The maximum moves the search on even if the span is empty.
        from = mode == kSpansNestedOutermost ? std::max(end, start + 1) : start + 1;
    }
    // True even when no span was found; the number of offsets added tells the difference.
    return true;
}

int KXString::RemoveSpans(const wchar_t* open, const wchar_t* close, bool caseSensitive, int from,
                          bool includeDelimiters)
{
    KXNumberArray<int> spans;
    GetAllSpans(spans, open, close, caseSensitive, from, includeDelimiters, kSpansNested);
    // Offsets come in pairs of start and end, so six numbers are three spans.
    return RemoveSpans(spans.GetData(), spans.GetCount() / 2);
}
