/*
 * Cuts strings into runs of like characters and checks them against simple patterns. The character
 * classes decide whether a character belongs to a run, and their shared base finds where the run
 * ends. Tokenize applies them in turn from the front to the end of the text, while
 * GetTokenContainingCharacterIndex widens a single run in both directions from an index.
 * PatternMatch and Validate work on single characters instead.
 */
#include "core/text/KXString.h"

#include "core/containers/KXStringArray.h"
#include "core/text/KXStringGetLeadingCharacters.h"
#include "core/text/KXStringGlobals.h"

#include <algorithm>

namespace
{

// Takes the character that follows a backslash in a pattern. One that is not listed here accepts
// any character.
bool GetMatchesClass(wchar_t c, wchar_t characterClass)
{
    switch (characterClass)
    {
    case L'#':
        return KXStringGlobals::IsDigit(c);
    case L'$':
        return KXStringGlobals::IsAlpha(c) || KXStringGlobals::IsDigit(c);
    case L'a':
        return KXStringGlobals::IsAlpha(c);
    case L'h':
        return KXStringGlobals::GetHexDigit(c) >= 0;
    case L'\\':
        return c == L'\\';
    default:
        return true;
    }
}

using RunFinder = bool (KXStringGetLeadingCharacters::*)(const wchar_t*, int&, KXString&) const;

// The member pointer selects how a run is read, forwards from the position or around it, so both
// token methods share the order in which kinds are tried: letters, then digits.
KXString::ETokenTypes FindWordOrDigits(RunFinder find, const wchar_t* text, int& position, KXString& token,
                                       bool wordCharacters)
{
    if (wordCharacters ? (KXStringLeadingWordCharacters().*find)(text, position, token)
                       : (KXStringLeadingAlphaCharacters().*find)(text, position, token))
        return KXString::kTokenWord;
    return (KXStringLeadingDigitCharacters().*find)(text, position, token) ? KXString::kTokenDigits
                                                                           : KXString::kTokenNone;
}

KXString::ETokenTypes ReadToken(const wchar_t* text, int& position, KXString& token, bool wordCharacters)
{
    if (KXStringLeadingWhitespaceCharacters().GetLeading(text, position, token))
        return KXString::kTokenWhitespace;
    const KXString::ETokenTypes type =
        FindWordOrDigits(&KXStringGetLeadingCharacters::GetLeading, text, position, token, wordCharacters);
    if (type != KXString::kTokenNone)
        return type;
    // Whatever fits no run becomes a token of one character, so the position advances on every
    // call. The caller must not pass the position of the terminator, which would be stepped over
    // here. "ab 12!" gives a word, white space, digits and one other.
    token.FromCharacter(text[position++]);
    return KXString::kTokenOther;
}

} // namespace

int KXStringGetLeadingCharacters::GetRunEnd(const wchar_t* text, int start) const
{
    int end = start;
    // The terminator is tested before the class is asked, so a class may look one character ahead.
    while (text[end] && GetCharacterMatches(text + end, end - start))
        end++;
    return end;
}

bool KXStringGetLeadingCharacters::GetLeading(const wchar_t* text, int& position, KXString& out) const
{
    const int end = GetRunEnd(text, position);
    if (end == position)
        return false;
    out.FromStringInMemoryFast(text + position, end - position);
    // Moves behind the run, ready for the next token. When there is no run, both the position and
    // the output are left unchanged.
    position = end;
    return true;
}

bool KXStringGetLeadingCharacters::GetContaining(const wchar_t* text, int& position, KXString& out) const
{
    const int end = GetRunEnd(text, position);
    if (end == position)
        return false;
    // Here the position ends at the start of the run, not behind it: for digits in "ab123c", index
    // 3 gives an end of 5, moves back to 2 and yields "123".
    while (position > 0 && GetCharacterMatches(text + position - 1, 0))
        position--;
    out.FromStringInMemoryFast(text + position, end - position);
    return true;
}

bool KXStringLeadingWhitespaceCharacters::GetCharacterMatches(const wchar_t* character, int) const
{
    return KXStringGlobals::IsSpace(*character);
}

bool KXStringLeadingAlphaCharacters::GetCharacterMatches(const wchar_t* character, int) const
{
    return KXStringGlobals::IsAlpha(*character);
}

bool KXStringLeadingWordCharacters::GetCharacterMatches(const wchar_t* character, int indexInRun) const
{
    // A joining character counts only if a letter follows, so "well-known" is one word but the
    // hyphen of "well-" stays outside. A dash may open a word; an apostrophe may not.
    const bool joins =
        *character == L'-' || *character == KXStringGlobals::kFigureDash || (*character == L'\'' && indexInRun > 0);
    return KXStringGlobals::IsAlpha(character[joins ? 1 : 0]);
}

bool KXStringLeadingDigitCharacters::GetCharacterMatches(const wchar_t* character, int) const
{
    return KXStringGlobals::IsDigit(*character);
}

void KXString::Tokenize(KXStringArray& tokens, KXNumberArray<int>& types, bool skipWhitespace,
                        bool wordCharacters) const
{
    const KXString text = *this; // It may be one of the tokens.
    tokens.RemoveAll();
    types.RemoveAll();
    for (int position = 0; text[position];)
    {
        KXString token;
        const ETokenTypes type = ReadToken(text, position, token, wordCharacters);
        // Left out of both arrays, so that a type and its token keep the same index.
        if (type == kTokenWhitespace && skipWhitespace)
            continue;
        tokens.Add(token);
        types.Add(type);
    }
}

KXString KXString::GetTokenContainingCharacterIndex(int index, int* type, int* start, bool wordCharacters) const
{
    KXString token;
    ETokenTypes found = kTokenNone;
    if (index >= 0 && index < GetLength())
        found = FindWordOrDigits(&KXStringGetLeadingCharacters::GetContaining, m_pData, index, token, wordCharacters);
    if (type)
        *type = found;
    if (start)
        *start = index;
    return token;
}

bool KXString::PatternMatch(const wchar_t* pattern, bool caseSensitive) const
{
    int index = 0;
    for (; pattern && *pattern; pattern++, index++)
    {
        const wchar_t c = GetAt(index);
        // An escape uses two pattern characters for one of the string, so "a\#" matches "a7". A
        // backslash that ends the pattern stands for itself.
        if (pattern[0] == L'\\' && pattern[1])
        {
            if (!GetMatchesClass(c, *++pattern))
                return false;
        }
        else if (c != *pattern && (caseSensitive || KXStringGlobals::ToLower(c) != KXStringGlobals::ToLower(*pattern)))
        {
            return false;
        }
    }
    // Rejects a string with characters left over: the pattern "ab" stops at 2, but "abc" has 3. A
    // null pattern matches only an empty string.
    return index == GetLength();
}

bool KXString::Validate(bool letters, bool digits, const KXString& extra, int minimumLength, int maximumLength) const
{
    const auto allowed = [&](wchar_t c) {
        return (letters && KXStringGlobals::IsAlpha(c)) || (digits && KXStringGlobals::IsDigit(c)) ||
               extra.Find(c) >= 0;
    };
    // Both length limits are inclusive, and an empty string passes if the minimum allows it.
    return GetLength() >= minimumLength && GetLength() <= maximumLength && std::all_of(begin(), end(), allowed);
}
