#include "ui/controls/menu/KXMenuInfo.h"

void KXMenuInfo::Empty()
{
    m_nID = kNoMenuId;
    m_szText[0] = L'\0';
    m_pMenu = nullptr;
}

void KXMenuInfo::CopyData(const KXMenuInfo* other)
{
    *this = *other;
}

void KXMenuInfoEx::Empty()
{
    KXMenuInfo::Empty();
    m_strText.Empty();
    m_strPath.Empty();
    m_aryTexts.RemoveAll();
    m_aryData.RemoveAll();
}

void KXMenuInfoEx::CopyData(const KXMenuInfo* other)
{
    if (const auto* full = dynamic_cast<const KXMenuInfoEx*>(other))
        *this = *full;
    else
        KXMenuInfo::CopyData(other);
}
