#include "core/text/KXString.h"

#include "core/text/KXStringGlobals.h"

#include <algorithm>

namespace
{

constexpr size_t kMaxEntityBody = 6;

struct Entity
{
    std::wstring_view name;
    wchar_t character;
};

// The first four give the plain look-alikes of their characters.
constexpr Entity kEntities[] = {{L"nbsp", L' '}, {L"ndash", L'-'},      {L"mdash", L'-'}, {L"rsquo", L'\''},
                                {L"quot", L'"'}, {L"amp", L'&'},        {L"apos", L'\''}, {L"lt", L'<'},
                                {L"gt", L'>'},   {L"hellip", L'\u2026'}};

// The names of U+00A1 to U+00FF.
constexpr wchar_t kFirstNamedCharacter = 0xA1;
constexpr std::wstring_view kLatin1Names[] = {
    L"iexcl",  L"cent",   L"pound",  L"curren", L"yen",    L"brvbar", L"sect",   L"uml",    L"copy",   L"ordf",
    L"laquo",  L"not",    L"shy",    L"reg",    L"macr",   L"deg",    L"plusmn", L"sup2",   L"sup3",   L"acute",
    L"micro",  L"para",   L"middot", L"cedil",  L"sup1",   L"ordm",   L"raquo",  L"frac14", L"frac12", L"frac34",
    L"iquest", L"Agrave", L"Aacute", L"Acirc",  L"Atilde", L"Auml",   L"Aring",  L"AElig",  L"Ccedil", L"Egrave",
    L"Eacute", L"Ecirc",  L"Euml",   L"Igrave", L"Iacute", L"Icirc",  L"Iuml",   L"ETH",    L"Ntilde", L"Ograve",
    L"Oacute", L"Ocirc",  L"Otilde", L"Ouml",   L"times",  L"Oslash", L"Ugrave", L"Uacute", L"Ucirc",  L"Uuml",
    L"Yacute", L"THORN",  L"szlig",  L"agrave", L"aacute", L"acirc",  L"atilde", L"auml",   L"aring",  L"aelig",
    L"ccedil", L"egrave", L"eacute", L"ecirc",  L"euml",   L"igrave", L"iacute", L"icirc",  L"iuml",   L"eth",
    L"ntilde", L"ograve", L"oacute", L"ocirc",  L"otilde", L"ouml",   L"divide", L"oslash", L"ugrave", L"uacute",
    L"ucirc",  L"uuml",   L"yacute", L"thorn",  L"yuml"};

wchar_t FindNamedCharacter(std::wstring_view name)
{
    if (const Entity* entity = std::ranges::find(kEntities, name, &Entity::name); entity != std::end(kEntities))
        return entity->character;
    const std::wstring_view* found = std::ranges::find(kLatin1Names, name);
    return found == std::end(kLatin1Names) ? 0 : kFirstNamedCharacter + static_cast<wchar_t>(found - kLatin1Names);
}

// The character that the text between "&" and ";" stands for, or 0.
wchar_t DecodeEntity(std::wstring_view body)
{
    if (!body.starts_with(L'#'))
        return FindNamedCharacter(body);

    const bool hexadecimal = body.starts_with(L"#x") || body.starts_with(L"#X");
    const int base = hexadecimal ? 16 : 10;
    wchar_t value = 0;
    for (const wchar_t c : body.substr(hexadecimal ? 2 : 1))
    {
        const int digit = KXStringGlobals::GetHexDigit(c);
        if (digit < 0 || digit >= base)
            return 0;
        value = value * base + digit;
    }
    return value;
}

// Empty for a character that stays as it is.
KXString EncodeCharacter(wchar_t c, int flags)
{
    switch (c)
    {
    case L'&':
        return L"&amp;";
    case L'<':
        return L"&lt;";
    case L'>':
        return L"&gt;";
    case L'"':
        return flags & KXString::kHtmlQuote ? L"&quot;" : L"";
    case L'\'':
        return flags & KXString::kHtmlApostrophe ? L"&apos;" : L"";
    case L'\t':
    case L'\n':
    case L'\r':
        return {};
    default:
        if (c < 0 || c >= L' ' || !(flags & KXString::kHtmlControls))
            return {};
        if ((flags & KXString::kHtmlControlsAsQuestionMarks) && c != L'\1')
            return L"?";
        return KXFormatString(L"&#x%x;", c);
    }
}

} // namespace

void KXString::Htmlify(int flags)
{
    KXString encoded;
    int copied = 0;
    for (int index = 0; index < GetLength(); index++)
    {
        const KXString entity = EncodeCharacter(m_pData[index], flags);
        if (entity.IsEmpty())
            continue;
        encoded.Append4(m_pData + copied, index - copied, entity, entity.GetLength());
        copied = index + 1;
    }
    if (copied == 0)
        return;
    encoded.Append(m_pData + copied, GetLength() - copied);
    *this = encoded;
}

void KXString::Dehtmlify()
{
    if (Find(L'&') < 0)
        return;

    wchar_t* characters = GetBuffer();
    int written = 0;
    for (std::wstring_view rest = GetView(); !rest.empty(); rest.remove_prefix(1))
    {
        wchar_t c = rest.front();
        const size_t bodyLength = c == L'&' ? rest.substr(1, kMaxEntityBody + 1).find(L';') : rest.npos;
        if (const wchar_t decoded = bodyLength == rest.npos ? 0 : DecodeEntity(rest.substr(1, bodyLength)))
        {
            c = decoded;
            rest.remove_prefix(bodyLength + 1);
        }
        characters[written++] = c;
    }
    ReleaseBuffer(written);
}
