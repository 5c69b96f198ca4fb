#include "ui/report/KXListEditData.h"

namespace
{

constexpr wchar_t kTag[] = L"KXLD";
constexpr int kVersion = 1;

} // namespace

bool KXListEditData::s_GetIsSave(const KXString& text, int* position)
{
    int at = 0;
    KXString tag;
    const bool isSave =
        KXString::GetIsSave(text) && text.LoadStringFast(at, tag) && tag == kTag && text.LoadIntFast(at) == kVersion;
    if (position)
        *position = at;
    return isSave;
}

bool KXListEditData::Load(const KXString& text)
{
    *this = {};
    int position = 0;
    if (!s_GetIsSave(text, &position))
        return false;

    m_bFlag = text.LoadIntFast(position, 1) != 0;
    for (KXString name, state; text.LoadStringFast(position, name) && text.LoadStringFast(position, state);)
        m_aryValues.Add({name, state.GetInt()});
    return true;
}

KXString KXListEditData::Save() const
{
    KXString text;
    text.SaveString(kTag);
    text.SaveInt(kVersion);
    text.SaveInt(m_bFlag);
    for (const KXListEditDataValue& value : m_aryValues)
    {
        text.SaveString(value.m_strText);
        text.SaveInt(value.m_nState);
    }
    return text;
}

int KXListEditData::GetValueIndex(const KXString& text, bool requireState) const
{
    for (int index = 0; index < m_aryValues.GetCount(); ++index)
    {
        const KXListEditDataValue& value = m_aryValues[index];
        if (value.m_strText.IsEqualNoCase(text) && (!requireState || value.m_nState != ITEM_UNCHECKED))
            return index;
    }
    return -1;
}
