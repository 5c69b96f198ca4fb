#include "ui/edit/document/KXEditCtrlTagStack.h"

#include "ui/edit/document/KXEditCtrlData.h"
#include "ui/edit/document/KXEditCtrlElement.h"

void KXEditCtrlTagStack::Parse(const wchar_t* text, int& index, wchar_t& display, KXEditCtrlTagStackChange& change)
{
    const KXEditCtrlElement element = KXEditCtrlElement::Read(text, index);
    display = element.m_cDisplay;
    change = {};

    switch (element.m_nKind)
    {
    case KXEditCtrlElement::EKinds::Character:
        if (!element.GetIsShown() && m_pData && !m_pData->m_bRich)
            display = text[index];
        break;
    case KXEditCtrlElement::EKinds::OpeningTag:
        change.m_nKind = KXEditCtrlTagStackChange::CHANGE_OPENED;
        change.m_pTag = m_aryOpenTags.Add(std::make_unique<KXEditCtrlTag>());
        change.m_pTag->Load(text, index);
        change.m_strName = change.m_pTag->m_strName;
        break;
    case KXEditCtrlElement::EKinds::ClosingTag:
        change.m_nKind = KXEditCtrlTagStackChange::CHANGE_UNMATCHED;
        change.m_strName = KXString(element.m_strName);
        if (Remove(change.m_strName, /*keep=*/true))
        {
            change.m_nKind = KXEditCtrlTagStackChange::CHANGE_CLOSED;
            change.m_pTag = m_aryClosedTags.GetLast();
        }
        break;
    case KXEditCtrlElement::EKinds::UnfinishedTag:
        break;
    }
    index = element.m_nEnd;
}

int KXEditCtrlTagStack::ParseToCharacter(const wchar_t* text, int index)
{
    int position = 0;
    wchar_t display = 0;
    KXEditCtrlTagStackChange change;
    while (position <= index && text[position])
        Parse(text, position, display, change);
    return position;
}

int KXEditCtrlTagStack::Find(const KXString& name) const
{
    int index = m_aryOpenTags.GetCount() - 1;
    while (index >= 0 && !m_aryOpenTags[index]->GetIsNamed(name))
        index--;
    return index;
}

bool KXEditCtrlTagStack::Remove(const KXString& name, bool keep)
{
    const int index = Find(name);
    if (index < 0)
        return false;

    std::unique_ptr<KXEditCtrlTag> tag = m_aryOpenTags.Detach(index);
    if (keep)
        m_aryClosedTags.Add(std::move(tag));
    return true;
}

KXString KXEditCtrlTagStack::GetRangeWithMatchingTags(const wchar_t* text, int start, int end)
{
    const int length = KXEditCtrlElement::FindUsableEnd(text);
    int index = 0;
    wchar_t display = 0;
    KXEditCtrlTagStackChange change;
    while (index < length && KXEditCtrlElement::Read(text, index).m_nEnd <= start)
        Parse(text, index, display, change);
    if (index == length)
        return {};

    KXString range;
    for (const KXEditCtrlTag* tag : m_aryOpenTags)
        range += tag->SaveHeader();

    const int first = index;
    do
        Parse(text, index, display, change);
    while (index < end && index < length);
    range.Append(text + first, index - first);

    for (int open = m_aryOpenTags.GetCount() - 1; open >= 0; open--)
        range += m_aryOpenTags[open]->SaveFooter();
    return range;
}

KXString KXEditCtrlTagStack::GetDisplayFromInternalString(const KXString& text, IndexMap* map)
{
    std::wstring shown;
    wchar_t display = 0;
    KXEditCtrlTagStackChange change;
    for (int index = 0; text[index];)
    {
        const int start = index;
        Parse(text, index, display, change);
        if (!display)
            continue;
        if (map)
            map->SetAt(start, static_cast<int>(shown.size()));
        shown += display;
    }
    if (map)
        map->SetAt(text.GetLength(), static_cast<int>(shown.size()));
    return KXString(shown);
}
