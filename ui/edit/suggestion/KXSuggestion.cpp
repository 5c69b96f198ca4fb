#include "ui/edit/suggestion/KXSuggestion.h"

#include "core/app/CLogHelper.h"
#include "ui/edit/suggestion/KXSuggestionCategory.h"
#include "ui/edit/suggestion/KXSuggestionWnd.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXMonitor.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kExtraWidth = 200;
constexpr int kMaximumHeight = 320;
constexpr int kMaximumMonitorPercent = 50;
// These two are not scaled.
constexpr int kExtraHeight = 16;
constexpr int kRoamingDistance = 100;
} // namespace

KXSuggestion::KXSuggestion() = default;

KXSuggestion::~KXSuggestion()
{
    StopCategories(/*remove=*/true, /*clearCache=*/true, /*exitExclusive=*/true);
}

bool& KXSuggestion::s_GetProcessingResult()
{
    static bool s_bProcessing = false;
    return s_bProcessing;
}

void KXSuggestion::UpdateCategories()
{
    StopCategories(/*remove=*/true, /*clearCache=*/false, /*exitExclusive=*/false);
}

KXSuggestionCategory* KXSuggestion::GetExclusiveCategory() const
{
    const auto found = std::find_if(m_aryCategories.begin(), m_aryCategories.end(),
                                    [](KXSuggestionCategory* category) { return category->GetExclusiveMode(); });
    return found == m_aryCategories.end() ? nullptr : *found;
}

bool KXSuggestion::GetHasAnythingToShow(const KXString& text) const
{
    return std::any_of(m_aryCategories.begin(), m_aryCategories.end(), [&text](KXSuggestionCategory* category) {
        return !text.IsEmpty() || category->GetShowWhenSearchEmpty();
    });
}

bool KXSuggestion::Show(const KXString& text, KXWndPtr owner)
{
    if (std::exchange(m_bCategoriesStale, false))
        UpdateCategories();
    if (s_GetProcessingResult() || !GetShowForSearch(text) || !GetHasAnythingToShow(text))
        return Hide();

    StopCategories(/*remove=*/false, /*clearCache=*/false, /*exitExclusive=*/false);
    if (!m_wndPopup.IsWindow())
        CreatePopup();
    m_strSearch = text;
    m_wndOwner = owner;

    const KXSuggestionCategory* exclusive = GetExclusiveCategory();
    for (KXSuggestionCategory* category : m_aryCategories)
    {
        if (!exclusive || category == exclusive)
            category->Start(m_strSearch);
    }
    FillAndPositionWindow();
    return true;
}

void KXSuggestion::CreatePopup()
{
    const KXSkinningDisable skinning(false);
    m_wndPopup.Reset(new KXSuggestionWnd(this));
    m_wndPopup->CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_NOPARENTNOTIFY, kPopupWindowClass, L"",
                         WS_POPUP | WS_CLIPCHILDREN, {}, {});
}

bool KXSuggestion::Hide()
{
    if (std::exchange(m_bHiding, true))
        return true;
    StopCategories(/*remove=*/false, /*clearCache=*/true, /*exitExclusive=*/true);
    m_wndPopup.Reset();
    m_rcHide = {};
    m_ptPlacementMouse = {};
    m_bHiding = false;
    return true;
}

void KXSuggestion::StopCategories(bool remove, bool clearCache, bool exitExclusive)
{
    const CLogHelper log(LOG_CATEGORY_CORE, "KXSuggestion::StopCategories");
    // All of them wind down side by side.
    for (KXSuggestionCategory* category : m_aryCategories)
        category->Cancel();
    for (KXSuggestionCategory* category : m_aryCategories)
    {
        category->Stop();
        if (clearCache)
            category->ClearCache();
        if (exitExclusive)
            category->ExitExclusive();
    }
    if (remove)
        m_aryCategories.RemoveAll();
}

KXSuggestionReportCtrl* KXSuggestion::GetList() const
{
    return m_wndPopup ? m_wndPopup->GetList() : nullptr;
}

void KXSuggestion::QueueRefill()
{
    if (m_wndPopup.IsWindow())
        m_wndPopup->QueueRefill();
}

void KXSuggestion::FillAndPositionWindow()
{
    const CLogHelper log(LOG_CATEGORY_CORE, "KXSuggestion::FillAndPositionWindow");
    bool show = false;
    if (!m_wndPopup || !m_wndPopup->Fill(show))
        return;
    if (!show)
    {
        m_wndPopup->HideWindow();
        return;
    }

    const int idealHeight = std::max(GetList()->GetIdealSize(nullptr).cy, 0) + kExtraHeight;
    const KXRect owner = GetOwnerRectangle();
    // The placement looks for the monitor of the owner's corner, and keeps this one where that lies off every screen.
    KXMonitor monitor;
    monitor.SetMonitorFromRect(owner, KXMonitor::kDefaultToNearest);
    const KXRect rect =
        monitor.GetMenuPlacement(owner, owner.Width() + KXUIGlobals::GetScaled(kExtraWidth),
                                 std::min(idealHeight, KXUIGlobals::GetScaled(kMaximumHeight)), kMaximumMonitorPercent);
    m_rcHide = owner.United(rect).Inflated(kRoamingDistance, kRoamingDistance);
    m_ptPlacementMouse = KXMousePoint();
    m_wndPopup->SetWindowPos(rect, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

bool KXSuggestion::CheckForHide()
{
    if (!m_wndPopup || s_GetProcessingResult())
        return false;

    const auto ownerHasFocus = [this](bool orDescendant) {
        return m_wndOwner && m_wndOwner->GetHasFocus(orDescendant, /*onlyIfActive=*/true);
    };
    const KXPoint mouse = KXMousePoint();
    const KXPoint moved = mouse - m_ptPlacementMouse;
    const bool mouseLeft = !m_rcHide.Contains(mouse) && std::hypot(moved.x, moved.y) > kRoamingDistance;
    const bool focusLeft = !GetHasFocus() && !ownerHasFocus(/*orDescendant=*/true);
    return (focusLeft || (mouseLeft && !ownerHasFocus(/*orDescendant=*/false))) && Hide();
}

bool KXSuggestion::GetShowing() const
{
    return GetList() && m_wndPopup->IsWindowVisible(/*includeParents=*/false, /*checkArea=*/false);
}

bool KXSuggestion::GetHasFocus() const
{
    return m_wndPopup && m_wndPopup->GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/true);
}

bool KXSuggestion::GetHasSelection() const
{
    return GetList() && GetList()->GetFirstSelectedItem();
}

bool KXSuggestion::GetWantsSpecialKey(int key) const
{
    if (!GetShowing())
        return false;
    if (key == kKeyTab || key == kKeyReturn)
        return GetHasSelection() || (key == kKeyReturn && KXKeyboard::GetKeyPressed(kKeyShift));
    return key >= kKeyLeft && key <= kKeyUp;
}

bool KXSuggestion::ProcessKeystroke(int key)
{
    if (!GetShowing())
        return false;

    const bool shift = KXKeyboard::GetKeyPressed(kKeyShift);
    switch (key)
    {
    case kKeyReturn:
        if (shift)
            GetList()->SelectFirstItem(true);
        return Accept(/*hideIfNone=*/true);
    case kKeyTab:
        return Accept(/*hideIfNone=*/false);
    case kKeyEscape:
        ProcessEscape();
        return !shift;
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyUp:
    case kKeyDown:
        if (shift || KXKeyboard::GetKeyPressed(kKeyCommand))
            return false;
        MoveSelection(*GetList(), key);
        return true;
    default:
        return false;
    }
}

// The first Escape only widens an exclusive search to all categories.
void KXSuggestion::ProcessEscape()
{
    if (!GetExclusiveCategory())
    {
        Hide();
        return;
    }
    StopCategories(/*remove=*/false, /*clearCache=*/false, /*exitExclusive=*/true);
    Show(m_strSearch, m_wndOwner);
}

void KXSuggestion::MoveSelection(KXSuggestionReportCtrl& list, int key)
{
    KXReportCtrlItem* row = list.GetFirstSelectedItem();
    if (row && key == kKeyUp && row == list.GetNextItem(nullptr, /*includeCollapsed=*/false, /*any=*/false))
    {
        Hide();
    }
    else if (row && key == kKeyDown && row == list.GetLastItem(/*includeCollapsed=*/false))
    {
        if (row->GetNumberChildren() > 0 && !row->GetFlag(ITEM_EXPANDED))
            list.ExpandToggle(row, /*ensureVisible=*/false);
        else if (list.GetScrollY() <= 0)
            Hide();
    }
    else
    {
        list.SetAutoExpandEnabled(false);
        list.ProcessKeystroke(key, /*isCharacter=*/false);
        list.SetAutoExpandEnabled(true);
    }
}

bool KXSuggestion::Accept(bool hideIfNone)
{
    KXSuggestionReportCtrl* list = GetList();
    KXReportCtrlItem* row = list ? list->GetFirstSelectedItem() : nullptr;
    if (row && row->GetNumberChildren() > 0)
        list->ExpandToggle(row, /*ensureVisible=*/false);
    else if (row)
        list->ExecuteItem(row);
    else if (hideIfNone)
        Hide();
    return row != nullptr;
}
