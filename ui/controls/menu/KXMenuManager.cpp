#include "ui/controls/menu/KXMenuManager.h"

#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "platform/RunLoop.h"
#include "ui/controls/menu/KXMenuWnd.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"
#include "ui/window/mac/Bridge.h"
#include "ui/window/mac/KXMsg.h"

#include <algorithm>
#include <utility>

namespace
{

bool CompareAscending(const std::unique_ptr<KXMenuItem>& first, const std::unique_ptr<KXMenuItem>& second)
{
    IStringHelper* strings = GetStringHelper();
    return strings &&
           strings->Compare(first->m_strDisplayText, second->m_strDisplayText, IStringHelper::COMPARE_NO_CASE) < 0;
}

} // namespace

KXMenuManager::KXMenuManager()
    : KXCmdTarget(/*create=*/true, /*flag=*/true),
      m_pOlder(std::exchange(KXUIGlobals::Get()->m_pCurrentMenuManager, this)),
      // One more than the older manager's rather than the depth: once a manager between them has gone, the depth
      // would give two live managers the same age.
      m_nSerial(m_pOlder ? m_pOlder->m_nSerial + 1 : 1)
{
    ++KXUIGlobals::Get()->m_nMenuDepth;
    LoadAppearanceFromSkinning();
}

KXMenuManager::~KXMenuManager()
{
    End();

    // The older manager becomes current again, so that a menu still open beneath a nested one that closed keeps
    // working; leaving none current would stop the older menu's sub-menus and scrolling.
    KXMenuManager** link = &KXUIGlobals::Get()->m_pCurrentMenuManager;
    while (*link != this)
        link = &(*link)->m_pOlder;
    *link = m_pOlder;
    --KXUIGlobals::Get()->m_nMenuDepth;
}

IKXMenu* KXMenuManager::CreateMenu(KXWndPtr owner, IKXMenuCallback* callback)
{
    m_pSelection = m_pPendingSubMenuItem = m_pScrollItem = nullptr;
    m_wndOwner = owner ? owner->GetHost(/*includeSelf=*/true) : KXWndPtr();
    m_pCallback = callback;
    return CreateMenuInternal(nullptr);
}

KXMenu* KXMenuManager::CreateMenuInternal(KXMenuItem* parentItem)
{
    return m_aryMenus.emplace_back(std::make_unique<KXMenu>(this, parentItem)).get();
}

void KXMenuManager::SortMenu(IKXMenu* menu, bool recursive)
{
    if (!menu)
        return;
    KXMenu::Items& items = static_cast<KXMenu*>(menu)->GetItems();
    for (const auto& item : items)
    {
        if (recursive)
            SortMenu(item->m_pSubMenu, recursive);
    }
    std::stable_sort(items.begin(), items.end(), CompareAscending);
}

void KXMenuManager::FillMenu(KXMenuInfoEx& info)
{
    const KXDeleteProbe probe(&m_Lifetime);
    const bool wasFilling = std::exchange(m_bFilling, true);
    m_pCallback->FillMenu(&info);
    if (!probe.GetDeleted())
        m_bFilling = wasFilling;
}

KXMenuInfoEx KXMenuManager::Track(KXRect screenAnchor, bool* aborted, bool keepWhileHovered)
{
    m_bEnded = false;
    m_bCancelAllowed = true;
    m_bKeepWhileHovered = keepWhileHovered;
    m_pSelection = nullptr;
    m_Result = {};
    if (aborted)
        *aborted = false;
    if (m_aryMenus.empty() || m_aryMenus.front()->GetItems().empty())
    {
        KillTimers();
        return {};
    }

    const KXDeleteProbe probe(&m_Lifetime);
    m_nRightKeyGuardStart = platform::RunLoop::Now();
    m_wndPreviousFocus = KXWnd::GetFocus(/*onlyIfActive=*/false);
    m_aryMenus.front()->Show(screenAnchor);

    KXMenuInfoEx result;
    bool finished = !probe.GetDeleted() && RunTrackingLoop(probe);
    if (finished)
        result = m_Result;
    // Also after the pump has stopped: while the manager lives, its menus must not stay on the screen, nor the focus
    // in them.
    if (!probe.GetDeleted())
        End();
    if (!probe.GetDeleted() && m_wndPreviousFocus.IsWindow())
        m_wndPreviousFocus->SetFocus();

    finished = finished && !probe.GetDeleted();
    if (aborted)
        *aborted = !finished;
    return finished ? result : KXMenuInfoEx();
}

// False when the pump has ended or the manager is gone.
bool KXMenuManager::RunTrackingLoop(const KXDeleteProbe& probe)
{
    // A root menu hidden from outside, or an owner that went away, leaves no menu for the user to end: the loop would
    // wait on events for ever.
    const bool hadOwner = m_wndOwner.IsWindow();
    const auto isOpen = [&] {
        return !m_bEnded && !m_aryMenus.empty() && m_aryMenus.front()->GetIsShown() &&
               (!hadOwner || m_wndOwner.IsWindow());
    };

    IKXMessagePump* pump = GetMessagePump();
    KXMsg message;
    m_pTrackedMessage = &message;
    m_nTrackStart = platform::RunLoop::Now();
    bool pumping = pump != nullptr;
    while (pumping && isOpen())
    {
        const KXWndPtr focus = KXWnd::GetFocus(/*onlyIfActive=*/false);
        pumping = pump->PumpMessage(message);
        if (!probe.GetDeleted() && !m_bEnded)
            WatchClicks(message, focus);
        if (probe.GetDeleted())
            return false;
    }
    m_pTrackedMessage = nullptr;
    return pumping;
}

// The message has reached its own window already.
void KXMenuManager::WatchClicks(const KXMsg& message, const KXWndPtr& focusBefore)
{
    const bool isGraceClick = GetIsGraceClick(message);
    if (!isGraceClick && GetIsPressOutside(message))
        return Cancel(/*fromOutside=*/false);

    const bool wasForgiven = isGraceClick || !m_bCancelAllowed;
    if (const NSEvent& event = message.GetEvent(); event.IsMouse() && event.type != platform::EventType::MouseDragged)
        m_bCancelAllowed = !isGraceClick;
    // Left in the owner, the focus would close the menu at the next look.
    if (wasForgiven && GetIsWindowPartOfMenu(focusBefore) &&
        !GetIsWindowPartOfMenu(KXWnd::GetFocus(/*onlyIfActive=*/false)))
        focusBefore->SetFocus();
}

bool KXMenuManager::GetIsPressOutside(const KXMsg& message) const
{
    const KXWndPtr window = message.GetEvent().IsMouseDown() ? message.GetHwnd() : nullptr;
    return window && !GetIsWindowPartOfMenu(window) && !window->IsWindowClass("KXTooltipWnd", /*includeParents=*/false);
}

bool KXMenuManager::GetIsGraceClick(const KXMsg& message) const
{
    return platform::RunLoop::Now() - m_nTrackStart < m_nGracePeriodMs && GetIsPressOutside(message) &&
           KXWndTools::IsWindowChild(message.GetHwnd(), m_wndOwner, /*stopAtPopup=*/false);
}

void KXMenuManager::Cancel(bool fromOutside)
{
    // The press moves the focus while it is being delivered, before the loop has seen it.
    const bool forgiven =
        fromOutside && (!m_bCancelAllowed || (m_pTrackedMessage && GetIsGraceClick(*m_pTrackedMessage)));
    if (!m_bFilling && !m_bEnded && !forgiven)
        End();
}

void KXMenuManager::End()
{
    m_bEnded = true;
    DeleteMenus();
}

void KXMenuManager::DeleteMenus()
{
    KillTimers();
    m_pSelection = m_pPendingSubMenuItem = m_pScrollItem = nullptr;
    m_bDeleting = true;

    // A hosted window runs its owner's code as it goes. That may destroy this manager, which then deletes the rest.
    const KXDeleteProbe probe(&m_Lifetime);
    while (!m_aryMenus.empty())
    {
        std::unique_ptr<KXMenu> menu = std::move(m_aryMenus.back());
        m_aryMenus.pop_back();
        menu.reset();
        if (probe.GetDeleted())
            return;
    }
    m_bDeleting = false;
}

void KXMenuManager::KillTimers()
{
    for (const int id : {TIMER_HIDE_EXTRA_MENUS, TIMER_OPEN_SUB_MENU, TIMER_SCROLL})
        KillTimer(id);
}

KXMenuManager* KXMenuManager::GetTrackingOver(const KXWndPtr& window)
{
    for (KXMenuManager* manager = KXUIGlobals::Get()->m_pCurrentMenuManager; manager; manager = manager->m_pOlder)
    {
        const KXWndPtr& source = manager->m_wndOwner ? manager->m_wndOwner : manager->m_wndPreviousFocus;
        if (manager->m_pTrackedMessage && !manager->m_bEnded &&
            KXWndTools::IsWindowChild(source, window, /*stopAtPopup=*/false))
            return manager;
    }
    return nullptr;
}

bool KXMenuManager::GetLocked() const
{
    const auto isLocked = [](const auto& item) { return item->m_pChild && item->m_pChild->GetLocked(); };
    return std::any_of(m_aryMenus.begin(), m_aryMenus.end(), [&](const auto& menu) {
        return std::any_of(menu->GetItems().begin(), menu->GetItems().end(), isLocked);
    });
}

bool KXMenuManager::GetIsWindowPartOfMenu(const KXWndPtr& window) const
{
    return std::any_of(m_aryMenus.begin(), m_aryMenus.end(), [&](const auto& menu) {
        return menu->GetWindow() && KXWndTools::IsWindowChild(window, menu->GetWindow(), /*stopAtPopup=*/false);
    });
}
