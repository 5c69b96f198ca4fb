/*
 * Holds the items of one menu level and opens its window on demand. The adding methods end in
 * InsertAt, while sub-menus are made by the manager and linked to the item that opens them. Show
 * creates the window, lets the manager's callback fill the level once, trims the separators and
 * then displays it. The parent links let GetMenuInfo rebuild the full path of an item from the top
 * level down.
 */
#include "ui/controls/menu/KXMenu.h"

#include "ui/controls/menu/KXMenuManager.h"
#include "ui/controls/menu/KXMenuWnd.h"
#include "ui/window/KXMonitor.h"
#include "ui/window/KXSkinningHelpers.h"

#include <algorithm>

namespace
{

constexpr wchar_t kPathSeparator[] = L"/";

} // namespace

bool KXMenuItem::GetSelectable() const
{
    return KXMenuManager::GetMenuFlagsAllowSelect(m_nFlags);
}

KXMenu::KXMenu(KXMenuManager* manager, KXMenuItem* parentItem)
    : m_pParentItem(parentItem),
      m_pManager(manager),
      m_nDirection(KXMonitor::kRightwards),
      m_bAllowTransparency(CTransparentWindowHelper::s_GetPopupTransparencyMode() !=
                           CTransparentWindowHelper::kModeOpaque)
{}

// Destroys the native window explicitly while the menu's members still exist, because the window
// was given a pointer to this menu.
KXMenu::~KXMenu()
{
    if (m_pWindow)
        m_pWindow->DestroyWindow();
}

// The position is clamped: with three items, -5 inserts at the front and 10 at the end. Add relies
// on this by passing INT_MAX.
void KXMenu::InsertAt(int position, int id, const wchar_t* text, int flags, long long data, const wchar_t* rightText,
                      const wchar_t* tooltip)
{
    auto item = std::make_unique<KXMenuItem>();
    item->m_strText = item->m_strDisplayText = text;
    // The mark goes into the display text only. The plain text stays as given, so AddPath still
    // finds a checked item and its path has no mark in it.
    if ((flags & MENU_ITEM_CHECKED) && m_pManager->GetAppearance().textChecks)
        item->m_strDisplayText.Insert(0, L"[X] ");
    item->m_strRightText = rightText;
    item->m_strTooltip = tooltip;
    item->m_nID = id;
    item->m_nFlags = flags;
    item->m_nData = data;
    item->m_pMenu = this;
    // The item that opens this whole level, null at the top. It is not a neighbour in the same
    // list.
    item->m_pParentItem = m_pParentItem;
    m_aryItems.insert(m_aryItems.begin() + std::clamp(position, 0, static_cast<int>(m_aryItems.size())),
                      std::move(item));
}

void KXMenu::Add(int id, const wchar_t* text, int flags, long long data, const wchar_t* rightText)
{
    InsertAt(INT_MAX, id, text, flags, data, rightText);
}

void KXMenu::AddSeparator()
{
    // Only doubles are caught here. A separator that is first or last is let through, as more
    // items may follow, and CleanSeparators drops it in Show.
    if (m_aryItems.empty() || !m_aryItems.back()->Has(MENU_ITEM_SEPARATOR))
        Add(kNoMenuId, L"", MENU_ITEM_SEPARATOR);
}

void KXMenu::AddHeader(const wchar_t* text)
{
    Add(kNoMenuId, text, MENU_ITEM_HEADER);
}

IKXMenu* KXMenu::AddSubMenu(const wchar_t* text, int id, bool choosable, long long data, const wchar_t* rightText)
{
    Add(id, text, choosable ? MENU_ITEM_CHOOSABLE_SUB_MENU : 0, data, rightText);
    KXMenuItem& item = *m_aryItems.back();
    // The sub-menu keeps this item's address. That stays valid when the list grows, because the
    // list holds pointers and the items themselves do not move.
    item.m_pSubMenu = m_pManager->CreateMenuInternal(&item);
    return item.m_pSubMenu;
}

void KXMenu::AddChildWindow(IKXMenuChildWindow* child, bool owned)
{
    if (!child)
        return;
    child->SetMenuManager(m_pManager);
    Add(kNoMenuId, L"", MENU_ITEM_CHILD_WINDOW | (owned ? 0 : MENU_ITEM_CHILD_NOT_OWNED));
    m_aryItems.back()->m_pChild = child;
    // m_pChild is set in both cases and is the one to use. The owning pointer stays empty for a
    // child that belongs to the caller, so removing the item does not delete it.
    m_aryItems.back()->m_pOwnedChild.reset(owned ? child : nullptr);
}

// Handles one level and passes the rest down. "File/Recent/Open" finds or makes "File" here, which
// gets "Recent/Open", and "Recent" then gets "Open" and adds it. Flags, data and right text go to
// the last item only, but sub-menus made on the way carry the same id. If a name on the way
// belongs to an item without a sub-menu, nothing is added.
void KXMenu::AddPath(int id, const wchar_t* path, int flags, long long data, const wchar_t* rightText,
                     bool choosableSubMenus)
{
    KXStringArray pieces;
    pieces.InitFromList(path, kPathSeparator);
    if (pieces.IsEmpty())
        return;
    // Has to be a copy, since the next line removes the element from the array.
    const KXString first = pieces[0];
    pieces.RemoveAt(0);

    const auto found =
        std::find_if(m_aryItems.begin(), m_aryItems.end(), [&](const auto& item) { return item->m_strText == first; });
    const bool exists = found != m_aryItems.end();
    if (pieces.IsEmpty())
    {
        if (!exists)
            Add(id, first, flags, data, rightText);
    }
    else if (IKXMenu* subMenu = exists ? (*found)->m_pSubMenu : AddSubMenu(first, id, choosableSubMenus))
    {
        subMenu->AddPath(id, pieces.GetList(kPathSeparator), flags, data, rightText, choosableSubMenus);
    }
}

void KXMenu::Sort(bool recursive)
{
    m_pManager->SortMenu(this, recursive);
}

// Loops because InsertAt can put several separators at an end. A list of nothing but separators
// becomes empty. Those between other items are not touched.
void KXMenu::CleanSeparators()
{
    while (!m_aryItems.empty() && m_aryItems.front()->Has(MENU_ITEM_SEPARATOR))
        m_aryItems.erase(m_aryItems.begin());
    while (!m_aryItems.empty() && m_aryItems.back()->Has(MENU_ITEM_SEPARATOR))
        m_aryItems.pop_back();
}

void KXMenu::GetMenuInfo(KXMenuInfoEx& info, const KXMenuItem* item)
{
    info.Empty();
    info.m_pMenu = this;
    if (!item)
        return;

    // Walks from the item up to the top level and inserts at the front, so texts and data come out
    // outermost first. For "Open" in "Recent" in "File" the path becomes "File/Recent/Open".
    for (const KXMenuItem* step = item; step; step = step->m_pParentItem)
    {
        info.m_aryTexts.InsertAt(0, step->m_strText);
        info.m_aryData.InsertAt(0, step->m_nData);
    }
    info.m_strPath = info.m_aryTexts.GetList(kPathSeparator);
    info.m_nID = item->m_nID;
    info.m_strText = item->m_strText;
    info.m_strRightText = item->m_strRightText;
    CopyStringToFixedBuffer(info.m_szText, item->m_strText, KXMenuInfo::kTextCapacity);
}

void KXMenu::Fill()
{
    if (m_bFilled || !m_pManager->GetCallback())
        return;
    // Set before the callback runs, so that a nested Show does not fill the level twice. Without a
    // callback it stays false, and a later Show tries again.
    m_bFilled = true;
    KXMenuInfoEx info;
    // At the top level the parent item is null, and the callback gets an info with just the menu
    // in it.
    GetMenuInfo(info, m_pParentItem);
    m_pManager->FillMenu(info);
}

void KXMenu::Show(KXRect screenAnchor)
{
    if (!m_pWindow)
    {
        m_pWindow = std::make_unique<KXMenuWnd>(this, m_pManager->GetKeepWhileHovered());
        m_pWindow->Create();
    }

    // The callback run by Fill may end the menu, which deletes this object or destroys its window.
    // Both are checked before any member is used for display.
    const KXDeleteProbe probe(this);
    Fill();
    if (probe.GetDeleted() || !m_pWindow->IsWindow())
        return;
    CleanSeparators();
    // A sub-menu goes on in the direction its parent took, so that a cascade that has turned round
    // does not fold back over itself.
    m_nDirection = GetParentMenu() ? GetParentMenu()->m_nDirection : KXMonitor::kRightwards;
    m_pWindow->Show(screenAnchor, m_nDirection);
}

bool KXMenu::GetIsShown() const
{
    return m_pWindow && m_pWindow->IsWindow() &&
           m_pWindow->IsWindowVisible(/*includeParents=*/false, /*checkArea=*/false);
}

// Tests the window's rectangle only. Whether the menu is visible is for GetIsShown to tell.
bool KXMenu::IsPtOnMenu(tagPOINT screenPoint) const
{
    return m_pWindow && m_pWindow->GetWindowRect().Contains(screenPoint);
}

// Lasts until the next Show, which sets the direction again from the parent menu, if there is one.
void KXMenu::ResetDirection()
{
    m_nDirection = KXMonitor::kRightwards;
}
