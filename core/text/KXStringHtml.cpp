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
constexpr Entity kEntities[] = {{L"nbsp", 32}, {L"ndash", 45}, {L"mdash", 45}, {L"rsquo", 39}, {L"quot", 34}, {L"amp", 38}, {L"apos", 39}, {L"lt", 60}, {L"gt", 62}, {L"iexcl", 161}, {L"cent", 162}, {L"pound", 163}, {L"curren", 164}, {L"yen", 165}, {L"brvbar", 166}, {L"sect", 167}, {L"uml", 168}, {L"copy", 169}, {L"ordf", 170}, {L"laquo", 171}, {L"not", 172}, {L"shy", 173}, {L"reg", 174}, {L"macr", 175}, {L"deg", 176}, {L"plusmn", 177}, {L"sup2", 178}, {L"sup3", 179}, {L"acute", 180}, {L"micro", 181}, {L"para", 182}, {L"middot", 183}, {L"cedil", 184}, {L"sup1", 185}, {L"ordm", 186}, {L"raquo", 187}, {L"frac14", 188}, {L"frac12", 189}, {L"frac34", 190}, {L"iquest", 191}, {L"Agrave", 192}, {L"Aacute", 193}, {L"Acirc", 194}, {L"Atilde", 195}, {L"Auml", 196}, {L"Aring", 197}, {L"AElig", 198}, {L"Ccedil", 199}, {L"Egrave", 200}, {L"Eacute", 201}, {L"Ecirc", 202}, {L"Euml", 203}, {L"Igrave", 204}, {L"Iacute", 205}, {L"Icirc", 206}, {L"Iuml", 207}, {L"ETH", 208}, {L"Ntilde", 209}, {L"Ograve", 210}, {L"Oacute", 211}, {L"Ocirc", 212}, {L"Otilde", 213}, {L"Ouml", 214}, {L"times", 215}, {L"Oslash", 216}, {L"Ugrave", 217}, {L"Uacute", 218}, {L"Ucirc", 219}, {L"Uuml", 220}, {L"Yacute", 221}, {L"THORN", 222}, {L"szlig", 223}, {L"agrave", 224}, {L"aacute", 225}, {L"acirc", 226}, {L"atilde", 227}, {L"auml", 228}, {L"aring", 229}, {L"aelig", 230}, {L"ccedil", 231}, {L"egrave", 232}, {L"eacute", 233}, {L"ecirc", 234}, {L"euml", 235}, {L"igrave", 236}, {L"iacute", 237}, {L"icirc", 238}, {L"iuml", 239}, {L"eth", 240}, {L"ntilde", 241}, {L"ograve", 242}, {L"oacute", 243}, {L"ocirc", 244}, {L"otilde", 245}, {L"ouml", 246}, {L"divide", 247}, {L"oslash", 248}, {L"ugrave", 249}, {L"uacute", 250}, {L"ucirc", 251}, {L"uuml", 252}, {L"yacute", 253}, {L"thorn", 254}, {L"yuml", 255}, {L"hellip", 8230}};

// The character that the text between "&" and ";" stands for, or 0.
wchar_t DecodeEntity(std::wstring_view body)
{
    if (!body.starts_with(L'#'))
    {
        const Entity* entity = std::ranges::find(kEntities, body, &Entity::name);
        return entity == std::end(kEntities) ? 0 : entity->character;
    }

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
