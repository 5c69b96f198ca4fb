#include "ui/controls/menu/KXMenuManager.h"

#include "platform/RunLoop.h"
#include "ui/controls/menu/KXMenuWnd.h"
#include "ui/window/KXKeyboard.h"

#include <algorithm>

namespace
{

constexpr int kHideExtraMenusMs = 1000;
constexpr int kOpenSubMenuMs = 500;
constexpr int kScrollRepeatMs = 75;
// Keeps a Right that is held or repeated to enter sub-menus from choosing the item it lands on.
constexpr int kRightKeyGuardMs = 500;
constexpr int kPageRows = 10;
constexpr int kSubMenuOverlap = 2;

int GetLeftEdge(const KXMenu& menu)
{
    return KXWindowRect(menu.GetWindow()).left;
}

} // namespace

bool KXMenuManager::GetMenuFlagsAllowSelect(int flags)
{
    return !(flags &
             (MENU_ITEM_DISABLED | MENU_ITEM_SEPARATOR | MENU_ITEM_SCROLL | MENU_ITEM_CHILD_WINDOW | MENU_ITEM_HEADER));
}

bool KXMenuManager::GetIsItemHighlighted(const KXMenuItem* item) const
{
    for (const KXMenuItem* step = m_pSelection; step; step = step->m_pParentItem)
    {
        if (step == item)
            return item->GetSelectable();
    }
    return false;
}

bool KXMenuManager::IsMenuOrChildSelected(const KXMenu* menu) const
{
    if (!m_aryMenus.empty() && menu == m_aryMenus.front().get())
        return true;
    for (const KXMenuItem* step = m_pSelection; menu && step; step = step->m_pParentItem)
    {
        if (step->m_pMenu == menu || step->m_pSubMenu == menu)
            return true;
    }
    return false;
}

void KXMenuManager::UpdateSelection(KXMenuItem* item, SELECTION_STATES state, bool startSubMenuTimer,
                                    int ensureVisibleRows)
{
    if (m_bEnded || m_aryMenus.empty() || GetLocked())
        return;

    const KXDeleteProbe probe(m_aryMenus.front().get());
    if (item != m_pSelection)
        ChangeSelection(item, startSubMenuTimer, ensureVisibleRows);
    if (probe.GetDeleted() || state == SELECTION_HOVER || !item || !item->GetSelectable())
        return;

    if (!item->m_pSubMenu || (state == SELECTION_CHOOSE && item->Has(MENU_ITEM_CHOOSABLE_SUB_MENU)))
        Selection(item);
    else if (state == SELECTION_CHOOSE)
        EnterSubMenu(item);
    else
        ShowSubMenu(*item);
}

void KXMenuManager::ChangeSelection(KXMenuItem* item, bool startSubMenuTimer, int ensureVisibleRows)
{
    KillTimers();
    SetTimer(TIMER_HIDE_EXTRA_MENUS, kHideExtraMenusMs);
    // Stored and drawn before the window takes the focus: the change of focus may end the menu and delete the item,
    // which must then not be stored as the selection afterwards.
    m_pSelection = item;
    m_pPendingSubMenuItem = item && item->m_pSubMenu ? item : nullptr;
    m_pScrollItem = item && item->Has(MENU_ITEM_SCROLL) ? item : nullptr;
    if (m_pPendingSubMenuItem && startSubMenuTimer)
        SetTimer(TIMER_OPEN_SUB_MENU, kOpenSubMenuMs);
    if (m_pScrollItem)
        SetTimer(TIMER_SCROLL, kScrollRepeatMs);

    for (const auto& menu : m_aryMenus)
    {
        if (KXMenuWnd* window = menu->GetWindow())
            window->Redraw();
    }

    KXMenuWnd* window = item ? item->m_pMenu->GetWindow() : nullptr;
    if (!window)
        return;
    window->EnsureVisible(item, ensureVisibleRows);
    // Also when the focus is left with a window that no longer knows it has it.
    if (const KXWndPtr focus = KXWnd::GetFocus(/*onlyIfActive=*/true);
        !focus || !focus->GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/false))
        window->SetFocus();
}

void KXMenuManager::ShowSubMenu(const KXMenuItem& item)
{
    const KXMenuWnd* window = item.m_pMenu->GetWindow();
    if (!window)
        return;
    const KXDeleteProbe probe(item.m_pSubMenu);
    item.m_pSubMenu->Show(window->GetItemScreenRect(item).Deflated(kSubMenuOverlap, 0));
    if (!probe.GetDeleted())
        DestroyExtraMenus(item.m_pSubMenu);
}

void KXMenuManager::EnterSubMenu(KXMenuItem* item)
{
    KXMenu* subMenu = item->m_pSubMenu;
    const KXDeleteProbe probe(subMenu);
    UpdateSelection(item, SELECTION_OPEN);
    if (!probe.GetDeleted() && subMenu->GetIsShown() && !subMenu->GetItems().empty())
        UpdateSelection(subMenu->GetItems().front().get(), SELECTION_HOVER);
}

void KXMenuManager::Selection(KXMenuItem* item)
{
    if (m_bEnded || !item || !item->GetSelectable())
        return;

    KXMenu* menu = item->m_pMenu;
    if (!item->Has(MENU_ITEM_STAY_OPEN))
    {
        menu->GetMenuInfo(m_Result, item);
        m_Result.m_pMenu = nullptr;
        return End();
    }

    const KXDeleteProbe probe(menu);
    if (m_pCallback)
        m_pCallback->OnMenuItemSelected(item);
    if (!probe.GetDeleted() && menu->GetWindow())
        menu->GetWindow()->Redraw(/*immediate=*/true);
}

void KXMenuManager::DestroyExtraMenus(KXMenu* keep)
{
    // By index, since a callback may add sub-menus meanwhile.
    for (size_t index = 0; index < m_aryMenus.size(); ++index)
    {
        KXMenu* menu = m_aryMenus[index].get();
        if (menu == keep || !menu->GetWindow())
            continue;
        const KXDeleteProbe probe(menu);
        const bool wasVisible = menu->GetWindow()->HideIfNotSelected();
        if (probe.GetDeleted())
            return;
        if (wasVisible)
            menu->ResetDirection();
    }
}

void KXMenuManager::OnTimer(int id)
{
    // A timer acts on its own manager: acting on the current one would let an older menu's timer move a newer menu's
    // selection.
    if (id != TIMER_SCROLL)
        KillTimer(id);
    if (m_bEnded)
        return;

    if (id == TIMER_HIDE_EXTRA_MENUS)
        DestroyExtraMenus(nullptr);
    else if (id == TIMER_OPEN_SUB_MENU && m_pPendingSubMenuItem)
        UpdateSelection(m_pPendingSubMenuItem, SELECTION_OPEN);
    else if (id == TIMER_SCROLL && m_pScrollItem && m_pScrollItem->m_pMenu->GetWindow())
        m_pScrollItem->m_pMenu->GetWindow()->Scroll(m_pScrollItem->m_nID);
}

void KXMenuManager::MoveSelection(unsigned key)
{
    KillTimer(TIMER_OPEN_SUB_MENU);
    if (m_aryMenus.empty())
        return;

    KXMenu& menu = m_pSelection ? *m_pSelection->m_pMenu : *m_aryMenus.front();
    switch (MirrorKey(key))
    {
    case kKeyHome:
        return SelectEdge(menu, /*last=*/false);
    case kKeyEnd:
        return SelectEdge(menu, /*last=*/true);
    case kKeyUp:
        return StepSelection(menu, -1);
    case kKeyDown:
        return StepSelection(menu, 1);
    case kKeyPageUp:
        return StepSelection(menu, -kPageRows);
    case kKeyPageDown:
        return StepSelection(menu, kPageRows);
    case kKeyRight:
        return MoveRight();
    case kKeyLeft:
    case kKeyEscape:
        return MoveBack();
    case kKeyReturn:
        return m_pSelection ? UpdateSelection(m_pSelection, SELECTION_CHOOSE) : Cancel(/*fromOutside=*/false);
    default:
        return;
    }
}

// Sub-menus may open to the left, and the arrows then follow what the user sees.
unsigned KXMenuManager::MirrorKey(unsigned key) const
{
    if (!m_pSelection)
        return key;
    const KXMenu& menu = *m_pSelection->m_pMenu;
    if (const KXMenu* subMenu = m_pSelection->m_pSubMenu)
    {
        const bool leftEnters = !subMenu->GetIsShown() || GetLeftEdge(*subMenu) < GetLeftEdge(menu);
        return key == kKeyLeft && leftEnters ? unsigned{kKeyRight} : key;
    }
    const KXMenu* parent = menu.GetParentMenu();
    const bool rightLeaves = parent && parent->GetIsShown() && GetLeftEdge(*parent) > GetLeftEdge(menu);
    return key == kKeyRight && rightLeaves ? unsigned{kKeyLeft} : key;
}

void KXMenuManager::SelectEdge(KXMenu& menu, bool last)
{
    const KXMenu::Items& items = menu.GetItems();
    const size_t rows = items.size() - (!items.empty() && items.back()->Has(MENU_ITEM_SCROLL));
    if (rows > 0)
        UpdateSelection(items[last ? rows - 1 : 0].get(), SELECTION_HOVER);
}

void KXMenuManager::StepSelection(KXMenu& menu, int step)
{
    std::vector<KXMenuItem*> stops;
    int start = step > 0 ? -1 : 0;
    for (const auto& item : menu.GetItems())
    {
        if (!item->GetSelectable())
            continue;
        if (item.get() == m_pSelection)
            start = static_cast<int>(stops.size());
        stops.push_back(item.get());
    }
    if (stops.empty())
        return;

    const int count = static_cast<int>(stops.size());
    const int next = std::abs(step) == 1 ? (start + step + count) % count : std::clamp(start + step, 0, count - 1);
    UpdateSelection(stops[next], SELECTION_HOVER, /*startSubMenuTimer=*/true);
}

void KXMenuManager::MoveRight()
{
    if (!m_pSelection)
        return;
    if (m_pSelection->m_pSubMenu)
        EnterSubMenu(m_pSelection);
    else if (const int64_t now = platform::RunLoop::Now(); now - m_nRightKeyGuardStart <= kRightKeyGuardMs)
        m_nRightKeyGuardStart = now;
    else
        UpdateSelection(m_pSelection, SELECTION_CHOOSE);
}

void KXMenuManager::MoveBack()
{
    KXMenu* menu = m_pSelection ? m_pSelection->m_pMenu : nullptr;
    if (!menu || !menu->GetParentItem() || !menu->GetWindow())
        return Cancel(/*fromOutside=*/false);

    const KXDeleteProbe probe(menu);
    UpdateSelection(menu->GetParentItem(), SELECTION_HOVER);
    if (!probe.GetDeleted())
        menu->GetWindow()->Hide();
    if (!probe.GetDeleted())
        DestroyExtraMenus(nullptr);
}
