#include "core/text/KXString.h"

#include "core/text/KXCharacterHelper.h"
#include "core/text/KXStringGlobals.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr wchar_t kFirstNonASCII = 0x80;
constexpr int kEscapeLength = 3;
constexpr wchar_t kAnyCharacter = 0;
constexpr wchar_t kAnyHexDigit = 1;

bool IsHexDigit(wchar_t c)
{
    return c < kFirstNonASCII && KXStringGlobals::GetHexDigit(c) >= 0;
}

// Reads every run of marked characters as UTF-8 bytes. A byte that starts no sequence stays that byte, as in a name.
KXString DecodeMarkedBytes(std::wstring_view text, const std::vector<bool>& isByte)
{
    KXString decoded;
    for (size_t start = 0, end = 0; start < text.size(); start = end)
    {
        while (end < text.size() && isByte[end] == isByte[start])
            end++;
        const std::wstring_view run = text.substr(start, end - start);
        if (isByte[start])
            decoded += KXString(KXCharacterHelper::DecodeFileSystemName(std::string(run.begin(), run.end())));
        else
            decoded += KXString(run);
    }
    return decoded;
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
    const auto byte = static_cast<unsigned char>(c);
    const wchar_t sequence[kEscapeLength] = {escape, kDigits[byte / 16], kDigits[byte % 16]};
    Append(sequence, kEscapeLength);
}

void KXString::Hexify(wchar_t escape)
{
    if (std::none_of(begin(), end(), GetHexifyCharacter))
        return;
    KXString escaped;
    for (const unsigned char byte : ToFileSystemName())
        escaped.AppendCharacterWithHexify(byte, escape);
    *this = escaped;
}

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
        text += plusIsSpace && c == L'+' ? L' ' : c;
        isByte.push_back(false);
        const int end = static_cast<int>(text.size());
        if (!GetDecodeStringTokenMatches(text.data() + settled, end - settled, pattern, kEscapeLength))
            continue;

        const int start = end - kEscapeLength;
        text[start] =
            KXStringGlobals::GetHexDigit(text[start + 1]) * 16 + KXStringGlobals::GetHexDigit(text[start + 2]);
        isByte[start] = text[start] >= kFirstNonASCII;
        text.resize(start + 1);
        isByte.resize(start + 1);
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
    word.Replace(L"'", L"'\\''");
    return L'\'' + word + L'\'';
}
