#pragma once

#include "core/containers/KXStringArray.h"
#include "core/text/KXString.h"
#include "ui/controls/menu/IKXMenu.h"

// Describes one item of a menu.
class KXMenuInfo
{
public:
    static constexpr int kTextCapacity = 1024;

    KXMenuInfo() = default;
    KXMenuInfo(const KXMenuInfo&) = default;
    KXMenuInfo& operator=(const KXMenuInfo&) = default;
    virtual ~KXMenuInfo() = default;

    virtual void Empty();
    virtual void CopyData(const KXMenuInfo* other);

    int m_nID = kNoMenuId;
    wchar_t m_szText[kTextCapacity] = {};
    // The menu to fill, for IKXMenuCallback::FillMenu. Null in a result, whose menus are gone.
    IKXMenu* m_pMenu = nullptr;
};

class KXMenuInfoEx : public KXMenuInfo
{
public:
    // Leaves the right text.
    void Empty() override;
    // From a plain KXMenuInfo it copies just what that has.
    void CopyData(const KXMenuInfo* other) override;

    // The item's own data; 0 without an item.
    long long GetData() const { return m_aryData.IsEmpty() ? 0 : m_aryData.GetLast(); }

    KXString m_strText;
    KXString m_strRightText;
    // These three run from the root menu down to the item itself. The path joins the texts with "/".
    KXString m_strPath;
    KXStringArray m_aryTexts;
    KXNumberArray<long long> m_aryData;
};
