#pragma once

#include "core/threads/KXDeleteProbe.h"
#include "ui/controls/menu/IKXMenuChildWindow.h"
#include "ui/controls/menu/KXMenuInfo.h"

#include <memory>
#include <vector>

class KXMenu;
class KXMenuWnd;

class KXMenuItem
{
public:
    void Empty() { *this = {}; }
    bool Has(MENU_ITEM_FLAGS flag) const { return (m_nFlags & flag) != 0; }
    bool GetSelectable() const;

    KXString m_strText;
    // What the window shows: the text, behind "[X] " when checks are shown as text.
    KXString m_strDisplayText;
    KXString m_strRightText;
    KXString m_strTooltip;
    int m_nID = kNoMenuId;
    int m_nFlags = 0;
    long long m_nData = 0;

    KXMenu* m_pMenu = nullptr;
    // The item that opens m_pMenu; null in the root menu.
    KXMenuItem* m_pParentItem = nullptr;
    KXMenu* m_pSubMenu = nullptr;

    // Null again once the menu's window has terminated.
    IKXMenuChildWindow* m_pChild = nullptr;
    std::unique_ptr<IKXMenuChildWindow> m_pOwnedChild;
    KXWndPtr m_wndChild;

    // In the menu's window, before scrolling. The content is the part that holds the text or the child.
    KXRect m_rcItem;
    KXRect m_rcContent;
};

// One level of a menu, made by KXMenuManager. All levels are deleted together, so a probe on any of them tells whether
// the menu has ended or its manager is gone.
class KXMenu final : public IKXMenu, public KXDeleteProbeHost
{
public:
    using Items = std::vector<std::unique_ptr<KXMenuItem>>;

    KXMenu(KXMenuManager* manager, KXMenuItem* parentItem);
    ~KXMenu();

    void Add(int id, const wchar_t* text, int flags = 0, long long data = 0,
             const wchar_t* rightText = nullptr) override;
    void AddPath(int id, const wchar_t* path, int flags = 0, long long data = 0, const wchar_t* rightText = nullptr,
                 bool choosableSubMenus = false) override;
    void AddSeparator() override;
    void AddHeader(const wchar_t* text) override;
    IKXMenu* AddSubMenu(const wchar_t* text, int id = kNoMenuId, bool choosable = false, long long data = 0,
                        const wchar_t* rightText = nullptr) override;
    void Sort(bool recursive) override;
    int GetMaxMenuPixelHeight() const override { return m_nMaxPixelHeight; }
    void SetMaxMenuPixelHeight(int height) override { m_nMaxPixelHeight = height; }
    bool IsPtOnMenu(tagPOINT screenPoint) const override;
    void AddChildWindow(IKXMenuChildWindow* child, bool owned) override;
    void InsertAt(int position, int id, const wchar_t* text, int flags = 0, long long data = 0,
                  const wchar_t* rightText = nullptr, const wchar_t* tooltip = nullptr) override;
    void SetNoDestroyIfParentFocused() override { m_bNoDestroyIfParentFocused = true; }

    // Either may end the menu.
    void Show(KXRect screenAnchor);
    void Fill();
    void CleanSeparators();
    // The item may be null.
    void GetMenuInfo(KXMenuInfoEx& info, const KXMenuItem* item);

    Items& GetItems() { return m_aryItems; }
    KXMenuItem* GetParentItem() const { return m_pParentItem; }
    KXMenu* GetParentMenu() const { return m_pParentItem ? m_pParentItem->m_pMenu : nullptr; }
    KXMenuManager& GetManager() const { return *m_pManager; }
    // Null until it is first shown.
    KXMenuWnd* GetWindow() const { return m_pWindow.get(); }
    bool GetIsShown() const;
    bool GetAllowTransparency() const { return m_bAllowTransparency; }
    bool GetNoDestroyIfParentFocused() const { return m_bNoDestroyIfParentFocused; }
    void ResetDirection();

private:
    Items m_aryItems;
    KXMenuItem* const m_pParentItem;
    KXMenuManager* const m_pManager;
    std::unique_ptr<KXMenuWnd> m_pWindow;
    bool m_bFilled = false;
    // The side on which it opened, which its own sub-menus prefer.
    int m_nDirection;
    int m_nMaxPixelHeight = -1;
    const bool m_bAllowTransparency;
    bool m_bNoDestroyIfParentFocused = false;
};
