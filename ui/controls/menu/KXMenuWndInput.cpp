/*
 * Turns mouse, wheel, keyboard and focus events of a popup menu window into calls on the menu
 * manager, which is asked to change the selection. GetSelection maps a screen point to an item for
 * hovering, clicks and tooltips alike; scrolling feeds back into the hover path, because rows move
 * under a mouse that stands still. Keys either move the selection or add to a typed search. A call
 * to the manager can destroy this window, so a delete probe is asked before members are used
 * again. The focus events and a timer share one check that cancels the menu.
 */
#include "ui/controls/menu/KXMenuWnd.h"

#include "platform/Event.h"
#include "platform/RunLoop.h"
#include "ui/controls/menu/KXMenuManager.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>

namespace
{

constexpr int kRowsPerScrollStep = 2;
constexpr int kRowsPerWheelNotch = 3;
constexpr int kRowsShownBelowMatch = 4;
constexpr int kTypedSearchMs = 2000;

bool IsNavigationKey(unsigned key)
{
    constexpr unsigned kKeys[] = {kKeyHome,  kKeyEnd, kKeyPageUp, kKeyPageDown, kKeyLeft,
                                  kKeyRight, kKeyUp,  kKeyDown,   kKeyReturn,   kKeyEscape};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

bool IsSearchCharacter(char32_t character)
{
    constexpr char32_t kDelete = 0x7F;
    const bool isFunctionKey =
        character >= platform::kFirstFunctionCharacter && character <= platform::kLastFunctionCharacter;
    // Space and everything below it fail the first test, so a key that yields character 0 never
    // starts a search.
    return character > U' ' && character != kDelete && !isFunctionKey;
}

// The walk starts at the window itself and gives null when the parents run out. The class test
// leaves out parent classes, so a window that passes it can be cast below.
const KXMenuWnd* FindMenuWindowAround(KXWndPtr window)
{
    while (window && !window->IsWindowClass("KXMenuWnd", /*includeParents=*/false))
        window = window->GetParent();
    return static_cast<const KXMenuWnd*>(window.Get());
}

} // namespace

// Near the upper or lower edge of a scrolling menu the answer is the scroll item, which has to be
// the last in the list; elsewhere it is the row under the point, or null. An empty list must leave
// early because back() needs an element.
KXMenuItem* KXMenuWnd::GetSelection(const KXPoint& screenPoint)
{
    const KXMenu::Items& items = m_pMenu->GetItems();
    if (!IsWindow() || items.empty())
        return nullptr;

    const KXPoint point = screenPoint - GetClientToScreenOffset();
    const bool isAbove = point.y < GetScrollStripHeight();
    const bool isBelow = point.y > GetClientRect().bottom - GetScrollStripHeight();
    if (items.back()->Has(MENU_ITEM_SCROLL) && (isAbove || isBelow))
    {
        // The lookup writes the direction and the step into the item, and Click reads the sign.
        // With rows 20 high the upper strip stores -40 and the lower one 40.
        items.back()->m_nID = (isAbove ? -kRowsPerScrollStep : kRowsPerScrollStep) * items.front()->m_rcItem.Height();
        return items.back().get();
    }

    // Row rectangles do not change when the menu scrolls: at offset 100 a point at y 30 is looked
    // up at y 130.
    const KXPoint unscrolled = point + KXPoint(0, m_nScrollOffset);
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const auto& item) { return item->m_rcItem.Contains(unscrolled); });
    return found == items.end() ? nullptr : found->get();
}

void KXMenuWnd::OnMouseMove(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXDrawWnd::OnMouseMove(point);
    if (probe.Survived())
        ProcessMouseMove(/*force=*/false);
}

void KXMenuWnd::ProcessMouseMove(bool force)
{
    if (!GetIsLive())
        return;
    const KXWndDeleteProbe probe(this);
    const KXPoint mouse = KXMousePoint();
    // A mouse message without a real move must not select again. After a scroll the position is
    // the same but the row under it is not, so Scroll forces the update.
    if (KXPoint& last = KXUIGlobals::Get()->m_ptLastMenuMouse; force || mouse != last)
    {
        last = mouse;
        GetManager().UpdateSelection(GetSelection(mouse), SELECTION_HOVER, /*startSubMenuTimer=*/true);
    }
    if (probe.Survived())
        m_Tooltip.RelayMouseMove(this);
}

void KXMenuWnd::Click(KXPoint point)
{
    KXMenuItem* item = GetIsLive() ? GetSelection(point + GetClientToScreenOffset()) : nullptr;
    // A click on a strip goes all the way: the step is the largest offset there is, and Scroll
    // clamps the sum to the first or the last position.
    if (item && item->Has(MENU_ITEM_SCROLL))
        Scroll(item->m_nID < 0 ? -m_nMaxScroll : m_nMaxScroll);
    else if (item && item->GetSelectable())
        GetManager().UpdateSelection(item, SELECTION_OPEN, /*startSubMenuTimer=*/true);
}

void KXMenuWnd::OnLButtonDblClk(KXPoint point)
{
    KXMenuItem* item = GetIsLive() ? GetSelection(point + GetClientToScreenOffset()) : nullptr;
    if (item && item->m_pSubMenu && item->Has(MENU_ITEM_CHOOSABLE_SUB_MENU))
        GetManager().UpdateSelection(item, SELECTION_CHOOSE, /*startSubMenuTimer=*/true);
}

void KXMenuWnd::OnMouseWheel(short delta, KXPoint point)
{
    // The least turn counts as a whole notch.
    const int rounded = std::clamp(delta + ((delta > 0) - (delta < 0)) * (WHEEL_DELTA - 1), SHRT_MIN, SHRT_MAX);
    const KXWndDeleteProbe probe(this);
    // A delta of 30 is rounded to 149, which divides to one notch and scrolls three rows up; -30
    // scrolls three rows down. The clamp above keeps the value within the short that the base
    // class takes.
    Scroll(-rounded / WHEEL_DELTA * kRowsPerWheelNotch * m_sizeMaxItem.cy);
    if (probe.Survived())
        KXDrawWnd::OnMouseWheel(static_cast<short>(rounded), point);
}

void KXMenuWnd::Scroll(int pixels)
{
    // Added in 64 bits, so that a large step cannot overflow before the clamp.
    m_nScrollOffset = static_cast<int>(std::clamp<int64_t>(int64_t{m_nScrollOffset} + pixels, 0, m_nMaxScroll));
    Redraw();
    // Comes last, because the selection update can destroy this window.
    ProcessMouseMove(/*force=*/true);
}

void KXMenuWnd::EnsureVisible(const KXMenuItem* item, int extraRows)
{
    if (!item || item->m_pMenu != m_pMenu || item->Has(MENU_ITEM_SCROLL))
        return;
    const KXRect& row = item->m_rcItem;
    const int most = row.top - GetScrollStripHeight();
    const int least = row.bottom + row.Height() * extraRows + GetScrollStripHeight() - GetClientRect().Height();
    // The upper limit wins when both cannot be met, so the row's own top stays in view before any
    // extra rows do. With strips of 10, a client height of 200, a row from 300 to 320 and 4 extra
    // rows, least is 210 and most is 290: offset 0 becomes 210, 400 becomes 290, and 250 stays.
    m_nScrollOffset = std::clamp(std::min(std::max(m_nScrollOffset, least), most), 0, m_nMaxScroll);
    Redraw();
}

void KXMenuWnd::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (!GetIsLive())
        return;
    if (IsNavigationKey(key) && GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true))
        return GetManager().MoveSelection(key);

    const int character = KXKeyboard::GetCharFromKeyCode(static_cast<int>(key), /*shift=*/false);
    if (!IsSearchCharacter(character) || !SearchTyped(character))
        KXDrawWnd::OnKeyDown(key, repeat, flags);
}

// True when an item matched; this window may then be gone.
bool KXMenuWnd::SearchTyped(wchar_t character)
{
    const int64_t now = platform::RunLoop::Now();
    // Characters typed without a longer pause add up, so N and then E looks for rows that begin
    // with "ne".
    if (now - m_nLastKeyTime > kTypedSearchMs)
        m_strTyped.Empty();
    m_strTyped += character;
    m_nLastKeyTime = now;

    KXMenuManager& manager = GetManager();
    const KXMenu::Items& items = m_pMenu->GetItems();
    const auto highlighted = std::find_if(items.begin(), items.end(),
                                          [&](const auto& item) { return manager.GetIsItemHighlighted(item.get()); });
    // The search starts after the highlighted row and wraps around, so that row is tried last:
    // with 5 items and index 2 highlighted, the order is 3, 4, 0, 1, 2.
    const size_t start = highlighted == items.end() ? 0 : highlighted - items.begin() + 1;
    for (size_t step = 0; step < items.size(); ++step)
    {
        KXMenuItem* item = items[(start + step) % items.size()].get();
        KXString text = item->m_strDisplayText;
        RemovePrefix(text);
        if (text.FindNoCase(m_strTyped) != 0)
            continue;
        if (item->m_pSubMenu)
            manager.EnterSubMenu(item);
        else
            manager.UpdateSelection(item, SELECTION_HOVER, /*startSubMenuTimer=*/false, kRowsShownBelowMatch);
        return true;
    }
    return false;
}

void KXMenuWnd::OnTimer(unsigned id)
{
    if (id == kFocusWatchTimer)
        DestroyIfNotFocused({});
    else
        KXDrawWnd::OnTimer(id);
}

void KXMenuWnd::OnKillFocus(const KXWndPtr&)
{
    DestroyIfNotFocused({});
}

void KXMenuWnd::OnActivate(unsigned state, const KXWndPtr& other, bool minimized)
{
    KXDrawWnd::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE)
        DestroyIfNotFocused(other);
}

void KXMenuWnd::DestroyIfNotFocused(KXWndPtr focus)
{
    if (!GetIsLive())
        return;
    // Set before the tests below, so that a check put off while the menu is filling, showing or
    // locked is made again later.
    SetTimer(kFocusWatchTimer, kFocusWatchMs);
    KXMenuManager& manager = GetManager();
    if (!m_pMenu->GetIsShown() || m_bShowing || manager.GetIsFillingOrDeleting() || manager.GetLocked())
        return;

    if (!focus)
        focus = GetFocus(/*onlyIfActive=*/true);
    // No focus at all cancels the menu. A focus pointer whose window has gone decides nothing in
    // this round.
    if (!focus || (focus.IsWindow() && !GetKeepsOpen(focus)))
        manager.Cancel(/*fromOutside=*/true);
}

// One reason is enough to stay open. For a focused menu window the managers' serials are compared:
// a menu with serial 7 stays for 7 or 8 but not for 6, unless that other window is no longer live.
bool KXMenuWnd::GetKeepsOpen(const KXWndPtr& focus) const
{
    if (m_bKeepWhileHovered)
    {
        const KXPoint mouse = KXMousePoint();
        if (GetWindowRect().Contains(mouse) || KXWindowRect(GetParent()).Contains(mouse))
            return true;
    }
    if (focus->IsWindowClass("KXTooltipWnd", /*includeParents=*/false))
        return true;
    // A newer menu was opened from inside this one.
    if (const KXMenuWnd* other = FindMenuWindowAround(focus))
        return !other->GetIsLive() || other->GetManager().GetSerial() >= GetManager().GetSerial();
    return m_pMenu->GetNoDestroyIfParentFocused() &&
           KXWndTools::IsWindowChild(focus, GetParent(), /*stopAtPopup=*/false);
}

KXTooltipKey KXMenuWnd::GetTooltipItemKey(KXPoint screenPoint)
{
    // The key is the item's address as a number, or 0 for no item. FindItem only compares it with
    // the present items and never follows it, so a key may outlive its item.
    return {.m_nItem = reinterpret_cast<long long>(GetSelection(screenPoint))};
}

const KXMenuItem* KXMenuWnd::FindItem(KXTooltipKey key) const
{
    for (const auto& item : m_pMenu->GetItems())
    {
        if (reinterpret_cast<long long>(item.get()) == key.m_nItem)
            return item.get();
    }
    return nullptr;
}

bool KXMenuWnd::GetTooltipInfo(KXTooltipKey key, KXString& text, KXPtr<IKXImage>&, bool&)
{
    const KXMenuItem* item = FindItem(key);
    if (!item || item->m_strTooltip.IsEmpty())
        return false;
    text = item->m_strTooltip;
    return true;
}

KXRect KXMenuWnd::GetTooltipPositionPivots(KXTooltipKey key, KXPoint point)
{
    const KXMenuItem* item = FindItem(key);
    return item ? GetItemScreenRect(*item) : ITooltipGetInfo::GetTooltipPositionPivots(key, point);
}
