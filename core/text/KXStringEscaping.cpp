/*
 * Escapes and unescapes text for URL-like hexadecimal sequences, for backslash-style sequences and
 * for a Unix shell. Hexadecimal escaping works on the UTF-8 bytes of the text, and unescaping
 * gathers decoded bytes first and joins them into characters afterwards. Bytes that form no valid
 * UTF-8 are held as special characters above kEscapeBase, and both directions treat them
 * separately so that they survive a round trip.
 */
#include "core/text/KXString.h"

#include "core/text/KXCharacterHelper.h"
#include "core/text/KXStringGlobals.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr wchar_t kFirstNonASCII = 0x80;
constexpr int kEscapeLength = 3;
// These two values are wildcards in a pattern, so a pattern cannot ask for the characters 0 and 1
// themselves.
constexpr wchar_t kAnyCharacter = 0;
constexpr wchar_t kAnyHexDigit = 1;

bool IsHexDigit(wchar_t c)
{
    return c < kFirstNonASCII && KXStringGlobals::GetHexDigit(c) >= 0;
}

// Reads every run of marked characters as UTF-8 bytes. A byte that starts no sequence stays that byte, as in a name;
// one that starts a sequence is read with it, even where it spells the character that stands for a stray byte, which
// is how settings stored before a byte was written as itself hold one.
KXString DecodeMarkedBytes(std::wstring_view text, const std::vector<bool>& isByte)
{
    std::wstring decoded;
    for (size_t start = 0, end = 0; start < text.size(); start = end)
    {
        // A run ends where the mark changes. A byte from an escape is therefore never joined with
        // a character that was written out, even if that has a matching value.
        while (end < text.size() && isByte[end] == isByte[start])
            end++;
        if (!isByte[start])
        {
            decoded += text.substr(start, end - start);
            continue;
        }
        const std::string run(text.begin() + start, text.begin() + end);
        const auto* bytes = reinterpret_cast<const unsigned char*>(run.data());
        for (size_t index = 0; index < run.size();)
        {
            const int available = static_cast<int>(run.size() - index);
            const int length = KXCharacterHelper::GetUTF8CharacterBytes(bytes + index, 0, available);
            if (length == 0)
            {
                decoded += static_cast<wchar_t>(KXCharacterHelper::kEscapeBase | bytes[index++]);
                continue;
            }
            wchar_t character[2];
            KXCharacterHelper::DecodeUTF8ToUTFN(bytes + index, length, character, /*terminate=*/true);
            decoded += character[0];
            index += length;
        }
    }
    return KXString(decoded);
}

// A stray byte is written as itself, unless it would be read together with the stray bytes behind it as a sequence.
void AppendHexifiedStrayByte(KXString& escaped, std::wstring_view rest, wchar_t escape)
{
    // Collects this byte and the stray ones directly behind it, as many as a sequence can have.
    // The caller passes text that begins with a stray byte, so there is at least one.
    unsigned char bytes[KXCharacterHelper::kMaxUTF8Bytes + 1] = {};
    int count = 0;
    for (; count < KXCharacterHelper::kMaxUTF8Bytes && count < static_cast<int>(rest.size()); count++)
    {
        if (!KXCharacterHelper::GetIsEscapedByte(rest[count]))
            break;
        bytes[count] = static_cast<unsigned char>(rest[count] - KXCharacterHelper::kEscapeBase);
    }
    if (KXCharacterHelper::GetUTF8CharacterBytes(bytes, 0, count) == 0)
        return escaped.AppendCharacterWithHexify(bytes[0], escape);
    for (const unsigned char byte : KXString(rest.substr(0, 1)).ToUTF8())
        escaped.AppendCharacterWithHexify(byte, escape);
}

wchar_t GetEscapeLetter(wchar_t c)
{
    switch (c)
    {
    case L'\0':
        return L'0';
    case L'\t':
        return L't';
    case L'\n':
        return L'n';
    case L'\r':
        return L'r';
    default:
        return c;
    }
}

} // namespace

// True for what must be escaped. The exceptions are the unreserved characters of a URI, so the
// usual escape character % is itself escaped, as %25.
bool KXString::GetHexifyCharacter(wchar_t c)
{
    const bool alphanumeric = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
    return !alphanumeric && c != L'-' && c != L'.' && c != L'_' && c != L'~';
}

void KXString::AppendCharacterWithHexify(wchar_t c, wchar_t escape)
{
    if (!GetHexifyCharacter(c))
        return Append(&c, 1);
    constexpr const wchar_t* kDigits = L"0123456789ABCDEF";
    // Only the low byte is written, so characters past 0xFF must first be split into UTF-8 bytes.
    // A space, 0x20, gives the digits 2 and 0.
    const auto byte = static_cast<unsigned char>(c);
    const wchar_t sequence[kEscapeLength] = {escape, kDigits[byte / 16], kDigits[byte % 16]};
    Append(sequence, kEscapeLength);
}

void KXString::Hexify(wchar_t escape)
{
    if (std::none_of(begin(), end(), GetHexifyCharacter))
        return;
    KXString escaped;
    const std::wstring_view text = GetView();
    for (size_t start = 0, end = 0; start < text.size(); start = end)
    {
        if (KXCharacterHelper::GetIsEscapedByte(text[start]))
        {
            // Gets the whole remaining text, because the form of a stray byte depends on those
            // that follow it. Only the first one is written, and the loop then moves on by one.
            AppendHexifiedStrayByte(escaped, text.substr(start), escape);
            end = start + 1;
            continue;
        }
        // Everything up to the next stray byte is converted to UTF-8 in one go.
        end = std::find_if(text.begin() + start, text.end(), KXCharacterHelper::GetIsEscapedByte) - text.begin();
        for (const unsigned char byte : KXString(text.substr(start, end - start)).ToUTF8())
            escaped.AppendCharacterWithHexify(byte, escape);
    }
    *this = escaped;
}

// Tests whether the pattern matches the characters that end just before the given index, so a
// caller can check after each character it adds.
bool KXString::GetDecodeStringTokenMatches(const wchar_t* text, int end, const wchar_t* pattern, int count)
{
    const auto matches = [](wchar_t wanted, wchar_t c) {
        return wanted == kAnyCharacter || (wanted == kAnyHexDigit ? IsHexDigit(c) : c == wanted);
    };
    return end >= count && (count < 1 || std::equal(pattern, pattern + count, text + end - count, matches));
}

void KXString::Dehexify(wchar_t escape, bool guardEscapedEscapes, bool plusIsSpace)
{
    const wchar_t pattern[kEscapeLength] = {escape, kAnyHexDigit, kAnyHexDigit};
    std::wstring text;
    std::vector<bool> isByte;
    int settled = 0; // No escape begins before this index.
    for (const wchar_t c : *this)
    {
        // Applies to a plus sign in the input only. One that comes from %2B is put in further
        // below and stays a plus.
        text += plusIsSpace && c == L'+' ? L' ' : c;
        isByte.push_back(false);
        const int end = static_cast<int>(text.size());
        // Looking only behind the settled index keeps finished characters out of a new match.
        if (!GetDecodeStringTokenMatches(text.data() + settled, end - settled, pattern, kEscapeLength))
            continue;

        const int start = end - kEscapeLength;
        text[start] =
            KXStringGlobals::GetHexDigit(text[start + 1]) * 16 + KXStringGlobals::GetHexDigit(text[start + 2]);
        // Values below 0x80 are complete characters. Higher ones are parts of UTF-8 and wait for
        // DecodeMarkedBytes, which needs exactly one flag for each character.
        isByte[start] = text[start] >= kFirstNonASCII;
        text.resize(start + 1);
        isByte.resize(start + 1);
        // Decides about "%2541": after %25 has become %, the guard keeps it from starting another
        // escape, and the result is "%41". Without the guard, %41 is decoded again to "A".
        if (guardEscapedEscapes)
            settled = start + 1;
    }
    *this = DecodeMarkedBytes(text, isByte);
}

bool KXString::Escape(const KXString& characters, wchar_t escape)
{
    std::wstring escaped;
    for (const wchar_t c : *this)
    {
        // Searches by length rather than up to a terminator, so the set can include the zero
        // character, which is written as 0 behind the escape.
        if (std::find(characters.begin(), characters.end(), c) != characters.end())
            escaped += {escape, GetEscapeLetter(c)};
        else
            escaped.append(c == escape ? 2 : 1, c);
    }
    *this = KXString(escaped);
    return true;
}

KXString KXString::GetUnixShellEscaped() const
{
    // Up to the first NUL: one inside the word would end the command line before the closing quote.
    KXString word = m_pData;
    // A single quote cannot be escaped within single quotes, so the word is closed, a quote is
    // added with a backslash, and the word is opened again: don't becomes 'don'\''t'.
    word.Replace(L"'", L"'\\''");
    // The quotes are added even to an empty word, which the shell would otherwise not see as an
    // argument.
    return L'\'' + word + L'\'';
}
