/*
 * Reads one opening tag into a name and a list of attributes, and writes it out again. Load
 * narrows a view of the tag's body from the front, one TakeUntil after another, and adds to the
 * attributes already held.
 */
#include "ui/edit/document/KXEditCtrlTag.h"

#include <algorithm>
#include <cwchar>

namespace
{

// Takes what stands before the delimiter, and the delimiter, off the text.
KXString TakeUntil(std::wstring_view& text, wchar_t delimiter)
{
    const std::wstring_view taken = text.substr(0, text.find(delimiter));
    // Without a delimiter all is taken, and the minimum keeps the prefix within the text.
    text.remove_prefix(std::min(taken.size() + 1, text.size()));
    return KXString(taken);
}

} // namespace

bool KXEditCtrlTag::Load(const wchar_t* text, int& index)
{
    if (text[index] != L'<')
        return false;

    m_nPosition = index++;
    std::wstring_view rest(text + index, std::wcscspn(text + index, L">"));
    index += static_cast<int>(rest.size());
    if (text[index])
        index++;

    m_strName = TakeUntil(rest, L' ');
    // From font size="75%" color=red this takes size with 75% and color with red. What follows the
    // last value without a "=" is dropped, such as a closing "/".
    while (rest.find(L'=') != rest.npos)
    {
        const KXString name = TakeUntil(rest, L'=').TrimLeft(L' ');
        const bool quoted = rest.starts_with(L'"');
        if (quoted)
            rest.remove_prefix(1);
        AddAttribute(name, TakeUntil(rest, quoted ? L'"' : L' '));
    }
    return true;
}

void KXEditCtrlTag::AddAttribute(const KXString& name, const KXString& value)
{
    m_aryAttributes.Add(std::make_unique<Attribute>(Attribute{name, value}));
}

KXString KXEditCtrlTag::GetAttribute(const KXString& name) const
{
    // Backwards, so that a later attribute overrides an earlier one of the same name.
    for (int index = m_aryAttributes.GetCount() - 1; index >= 0; index--)
    {
        if (m_aryAttributes[index]->m_strName.IsEqualNoCase(name))
            return m_aryAttributes[index]->m_strValue;
    }
    return {};
}

KXString KXEditCtrlTag::SaveHeader() const
{
    if (m_strName.IsEmpty())
        return {};

    KXString header = L'<' + m_strName;
    for (const Attribute* attribute : m_aryAttributes)
        header.AppendFormat(L" %s=\"%s\"", attribute->m_strName, attribute->m_strValue);
    return header + L'>';
}

KXString KXEditCtrlTag::SaveFooter() const
{
    if (m_strName.IsEmpty())
        return {};
    return KXFormatString(L"</%s>", m_strName);
}
