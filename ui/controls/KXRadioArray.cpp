#include "ui/controls/KXRadioArray.h"

#include "ui/controls/KXStatic.h"

KXTypedWndPtr<KXRadio> KXRadioArray::Add(const KXString& text, const KXString& itemData, const KXString& explanation)
{
    const KXTypedWndPtr<KXRadio> radio = m_pParent->AddRadio(this, text, 0);
    radio->SetSeparatorLine(m_bSeparatorLines);
    if (m_aryChoices.empty())
        radio->ModifyStyle(0, WS_GROUP, 0);
    m_aryChoices.push_back(
        {radio, explanation.IsEmpty() ? KXWndPtr() : m_pParent->AddStaticSmall(explanation), itemData});
    return radio;
}

KXTypedWndPtr<KXRadio> KXRadioArray::Add(const KXString& text, int itemData, const KXString& explanation)
{
    return Add(text, KXIntString(itemData), explanation);
}

void KXRadioArray::AddCallbackForChange(KXCallbackWnd* target, KXCallbackWnd::KXCallbackFunction function)
{
    for (const CChoice& choice : m_aryChoices)
    {
        if (choice.m_wndRadio)
            choice.m_wndRadio->AddCallbackControlEvent(target, EVENT_CLICK, function);
    }
}

KXTypedWndPtr<KXRadio> KXRadioArray::GetRadioByIndex(int index) const
{
    return index >= 0 && index < GetCount() ? m_aryChoices[index].m_wndRadio : nullptr;
}

int KXRadioArray::GetIndexByItemData(const KXString& data) const
{
    for (int index = 0; index < GetCount(); ++index)
    {
        if (m_aryChoices[index].m_strItemData.IsEqualNoCase(data))
            return index;
    }
    return -1;
}

int KXRadioArray::GetSelectedIndex() const
{
    for (int index = 0; index < GetCount(); ++index)
    {
        if (const KXRadio* radio = m_aryChoices[index].m_wndRadio.Get(); radio && radio->GetCheck())
            return index;
    }
    return -1;
}

KXString KXRadioArray::GetSelectedItemData() const
{
    const int index = GetSelectedIndex();
    return index < 0 ? KXString() : m_aryChoices[index].m_strItemData;
}

int KXRadioArray::GetSelectedItemDataInt() const
{
    return GetSelectedItemData().GetInt();
}

bool KXRadioArray::SelectByIndex(int index, bool fire)
{
    if (const KXTypedWndPtr<KXRadio> radio = GetRadioByIndex(index))
    {
        radio->SetCheck(1, fire);
        return true;
    }
    for (const CChoice& choice : m_aryChoices)
    {
        if (choice.m_wndRadio)
            choice.m_wndRadio->SetCheck(0, fire);
    }
    return false;
}

bool KXRadioArray::SelectByItemData(const KXString& data, bool fire)
{
    return SelectByIndex(GetIndexByItemData(data), fire);
}

bool KXRadioArray::SelectByItemDataInt(int data)
{
    return SelectByItemData(KXIntString(data), /*fire=*/true);
}

void KXRadioArray::LayoutTop(int index, CLayoutHelper& layout)
{
    if (!GetRadioByIndex(index))
        return;
    m_pParent->LayoutControlTop(m_aryChoices[index].m_wndRadio, layout);
    const CLayoutHelperIndent indent(layout, kIndent);
    m_pParent->LayoutControlTop(m_aryChoices[index].m_wndExplanation, layout);
}

void KXRadioArray::LayoutTopByItemDataInt(int data, CLayoutHelper& layout)
{
    LayoutTop(GetIndexByItemData(KXIntString(data)), layout);
}

void KXRadioArray::DisableExplanationsOfUnselectedChoices()
{
    const int selected = GetSelectedIndex();
    for (int index = 0; index < GetCount(); ++index)
        m_pParent->EnableControl(m_aryChoices[index].m_wndExplanation, index == selected);
}
