#include "ui/controls/menu/KXMenuWnd.h"

#include "core/services/IKXTools.h"
#include "core/services/KXFontDescriptor.h"
#include "ui/controls/menu/KXMenuManager.h"
#include "ui/window/KXMonitor.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr int kBorder = 2;
constexpr int kCheckColumn = 14;
constexpr int kArrowColumn = 16;
constexpr int kVerticalMargin = 3;
constexpr int kScrollStrip = 15;
constexpr int kTextPadding = 16;
constexpr int kRightColumnGap = 12;
constexpr int kSeparatorHeight = 6;
constexpr int kMultiLineWidth = 320;
constexpr int kMultiLinePadding = 12;
constexpr int kHeaderHeightPercent = 150;
constexpr int kMaxPercentOfMonitor = 75;
constexpr int kNoLimit = -1;

constexpr int kTooltipShowDelayMs = 250;
constexpr int kTooltipAutoHideMs = 30000;

constexpr int kBackdropBlurRadius = 2;
constexpr int kBackdropBlurPasses = 3;
constexpr int kBackdropAlpha = 40;

int Scaled(int length)
{
    return KXUIGlobals::GetScaled(length);
}

KXString ToDrawnText(KXString text)
{
    text.Replace(L"& ", L"&& ");
    KXMenuWnd::RemovePrefix(text);
    text.Replace(L"&&", L"&");
    return text;
}

} // namespace

KXMenuWnd::KXMenuWnd(KXMenu* menu, bool keepWhileHovered) : m_pMenu(menu), m_bKeepWhileHovered(keepWhileHovered) {}

const KXMenuAppearance& KXMenuWnd::GetAppearance() const
{
    return GetManager().GetAppearance();
}

bool KXMenuWnd::Create()
{
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuWindowClass, L"", WS_POPUP | WS_CLIPCHILDREN, {},
                  GetManager().GetOwner()))
        return false;
    if (IKXTools* tools = GetKXTools(/*load=*/false))
        tools->AddNativeWindow(GetHwnd());
    return true;
}

void KXMenuWnd::OnInitialize()
{
    KXDrawWnd::OnInitialize();
    if (!GetManager().GetCompact())
    {
        m_nBorder = Scaled(kBorder);
        m_nCheckColumn = Scaled(kCheckColumn);
        m_nArrowColumn = Scaled(kArrowColumn);
        m_nVerticalMargin = Scaled(kVerticalMargin);
    }

    // A menu that opens under a resting pointer selects nothing.
    KXUIGlobals::Get()->m_ptLastMenuMouse = KXMousePoint();
    m_Tooltip.Create(this);
    m_Tooltip.SetAutoHideMS(kTooltipAutoHideMs);
    m_Tooltip.SetShowDelayMS(kTooltipShowDelayMs);
    SetTimer(kFocusWatchTimer, kFocusWatchMs);
}

void KXMenuWnd::OnTerminate()
{
    m_Tooltip.Destroy();
    const KXWndDeleteProbe probe(this);
    for (const auto& item : m_pMenu->GetItems())
    {
        IKXMenuChildWindow* child = std::exchange(item->m_pChild, nullptr);
        if (!child)
            continue;
        const std::unique_ptr<IKXMenuChildWindow> owned = std::move(item->m_pOwnedChild);
        RemoveControl(item->m_wndChild, /*destroy=*/false);
        child->DestroyMenu();
        if (probe.GetDeleted())
            return;
    }
    KXDrawWnd::OnTerminate();
}

void KXMenuWnd::CreateMenuChildWindow(KXMenuItem& item)
{
    if (!item.m_pChild || item.m_wndChild.IsWindow())
        return;
    const KXWndDeleteProbe probe(this);
    const KXWndPtr child = item.m_pChild->CreateMenu(this);
    if (!probe.Survived() || !child.IsWindow())
        return;
    item.m_wndChild = child;
    if (GetControlIndexByPointer(child) < 0)
        AddControlGeneric(child, /*owned=*/false);
}

void KXMenuWnd::RemovePrefix(KXString& text)
{
    for (int index = text.Find(L'&'); index >= 0 && index + 1 < text.GetLength(); index = text.Find(L'&', index + 1))
    {
        if (text[index + 1] == L'&')
            ++index;
        else
            text.RemoveMid(index, 1);
    }
}

bool KXMenuWnd::GetLeftAndRightText(const KXMenuItem& item, KXString& left, KXString& right)
{
    const KXString& text = item.m_strDisplayText;
    const int tab = text.Find(L'\t');
    left = ToDrawnText(tab < 0 ? text : text.Left(tab));
    right = tab < 0 ? KXString() : ToDrawnText(text.Mid(tab + 1));
    return tab >= 0;
}

int KXMenuWnd::GetScrollStripHeight()
{
    return Scaled(kScrollStrip);
}

// Of the rows that follow a header.
int KXMenuWnd::GetIndent() const
{
    return MeasureText(L"    ", GetAppearance().font, TEXT_SINGLE_LINE).cx;
}

// Only rows of one line ask for a height: the others get their own.
KXSize KXMenuWnd::MeasureItem(const KXMenuItem& item, bool indented, int widthSoFar)
{
    if (item.Has(MENU_ITEM_CHILD_WINDOW))
        return {item.m_pChild ? item.m_pChild->GetMenuIdealSize().cx : 0, 0};

    IKXFont* font = GetAppearance().font;
    KXString left, right;
    GetLeftAndRightText(item, left, right);
    if (item.Has(MENU_ITEM_HEADER))
    {
        m_HeaderFont.CreateFontIndirect(font, kFontWeightBold, KXFont::kKeep);
        const KXSize size = MeasureText(left, m_HeaderFont, TEXT_SINGLE_LINE);
        return {size.cx + Scaled(kTextPadding), size.cy};
    }

    KXSize size = item.Has(MENU_ITEM_MULTI_LINE)
                      ? KXSize(MeasureText(left, font, 0, std::max(Scaled(kMultiLineWidth), widthSoFar)).cx, 0)
                      : MeasureText(left, font, TEXT_SINGLE_LINE);
    size.cx += indented ? GetIndent() : 0;
    return size;
}

KXSize KXMenuWnd::GetMaxItemSize()
{
    IKXFont* font = GetAppearance().font;
    KXSize size = MeasureText(L"Wy", font, TEXT_SINGLE_LINE);
    size.cy = std::max(size.cy, GetAppearance().minimumRowHeight);

    bool indented = false, hasText = false, hasRightText = false;
    int rightWidth = 0;
    for (const auto& item : m_pMenu->GetItems())
    {
        const KXSize content = MeasureItem(*item, indented, size.cx);
        size = {std::max(size.cx, content.cx), std::max(size.cy, content.cy)};
        indented = indented || item->Has(MENU_ITEM_HEADER);
        hasText = hasText || !item->Has(MENU_ITEM_CHILD_WINDOW);
        if (KXString left, right; GetLeftAndRightText(*item, left, right))
        {
            const KXSize rightSize = MeasureText(right, font, TEXT_SINGLE_LINE);
            rightWidth = std::max(rightWidth, rightSize.cx);
            size.cy = std::max(size.cy, rightSize.cy);
            hasRightText = true;
        }
    }

    m_nRightColumn = hasRightText ? size.cx + Scaled(kRightColumnGap) : 0;
    size.cx = std::max(size.cx, m_nRightColumn + rightWidth) + (hasText ? Scaled(kTextPadding) : 0);
    return size;
}

int KXMenuWnd::GetRowHeight(const KXMenuItem& item, int textHeight, const KXRect& content) const
{
    const int insets = 2 * GetAppearance().rowInset;
    if (item.Has(MENU_ITEM_SEPARATOR))
        return Scaled(kSeparatorHeight) + insets;
    if (item.Has(MENU_ITEM_CHILD_WINDOW))
        return (item.m_pChild ? item.m_pChild->GetMenuIdealSize().cy : 0) + insets;
    if (item.Has(MENU_ITEM_HEADER))
        return ((textHeight + insets) * kHeaderHeightPercent + 50) / 100;
    if (!item.Has(MENU_ITEM_MULTI_LINE))
        return textHeight + insets;

    KXString left, right;
    const int width = (GetLeftAndRightText(item, left, right) ? GetRightColumnEdge() : content.right) - content.left;
    return MeasureText(left, GetAppearance().font, 0, width).cy + Scaled(kMultiLinePadding);
}

void KXMenuWnd::SetItemRectangles(KXSize maxItemSize, int width, bool scrollArrows)
{
    const KXRect columns(m_nBorder + m_nCheckColumn, 0, m_nBorder + m_nArrowColumn, 0);
    int top = m_nVerticalMargin + (scrollArrows ? GetScrollStripHeight() : 0);
    int indent = 0;
    for (const auto& item : m_pMenu->GetItems())
    {
        const int left = item->Has(MENU_ITEM_HEADER) ? 0 : indent;
        const bool insetBothSides = item->Has(MENU_ITEM_SEPARATOR) || item->Has(MENU_ITEM_CHILD_WINDOW);
        KXRect row(left, top, insetBothSides ? width - left : width, top);
        row.bottom += GetRowHeight(*item, maxItemSize.cy, row.Deflated(columns));
        item->m_rcItem = row;
        item->m_rcContent = row.Deflated(columns);
        top = row.bottom;
        if (item->Has(MENU_ITEM_HEADER))
            indent = GetIndent();
    }
}

KXSize KXMenuWnd::GetSize(bool scrollArrows, int maxWidth, int minWidth)
{
    if (m_pMenu->GetItems().empty())
        return {0, m_nVerticalMargin};

    m_sizeMaxItem = GetMaxItemSize();
    int width = m_sizeMaxItem.cx + 2 * m_nBorder + m_nCheckColumn + m_nArrowColumn;
    if (maxWidth != kNoLimit)
        width = std::min(width, maxWidth);
    width = std::max(width, minWidth);
    SetItemRectangles(m_sizeMaxItem, width, scrollArrows);
    return {width, m_pMenu->GetItems().back()->m_rcItem.bottom + m_nVerticalMargin};
}

KXRect KXMenuWnd::GetItemScreenRect(const KXMenuItem& item) const
{
    return item.m_rcItem.Moved(GetClientToScreenOffset()).Moved(0, -m_nScrollOffset);
}

// Lays out the rows, and gives the window's place on the screen.
KXRect KXMenuWnd::Place(KXRect anchor, int& direction)
{
    KXMonitor monitor;
    monitor.SetMonitorFromPoint(anchor.TopLeft());
    const KXRect workArea = monitor.GetMonitorRect(/*workArea=*/true);

    const bool isSubMenu = m_pMenu->GetParentItem() != nullptr;
    const KXSize size = GetSize(/*scrollArrows=*/false, kNoLimit, isSubMenu ? 0 : anchor.Width());
    // Turned inside out, a row makes "below" start at its top and "rightwards" start at its right edge.
    if (isSubMenu)
        anchor = {anchor.BottomRight(), anchor.TopLeft()};

    const bool scrolls = !GetManager().GetNoScrolling();
    KXPoint at;
    KXSize placed;
    monitor.GetMenuPlacementVertical(anchor, size.cy, at.y, placed.cy, m_pMenu->GetMaxMenuPixelHeight(),
                                     isSubMenu ? m_nVerticalMargin : 0, kMaxPercentOfMonitor, /*allowAbove=*/true,
                                     /*stayOnMonitor=*/scrolls);
    monitor.GetMenuPlacementHorizontal(anchor, size.cx, at.x, placed.cx, direction);

    m_nScrollOffset = 0;
    m_bScrollArrows = scrolls && size.cy > placed.cy;
    m_nMaxScroll = m_bScrollArrows ? size.cy - placed.cy + 2 * GetScrollStripHeight() : 0;
    if (m_bScrollArrows)
    {
        SetItemRectangles(m_sizeMaxItem, size.cx, /*scrollArrows=*/true);
        m_pMenu->Add(0, L"", MENU_ITEM_SCROLL);
    }

    KXRect rect(at, placed);
    rect.OffsetRectIntoBounds(workArea, /*wholly=*/true);
    return rect;
}

void KXMenuWnd::CaptureBackdrop(const KXRect& screenRect)
{
    m_pBackdrop.reset(CreateKXImage());
    if (!m_pBackdrop || !m_pBackdrop->CaptureScreen(screenRect))
        return m_pBackdrop.reset();
    m_pBackdrop->Blur({}, kBackdropBlurRadius, kBackdropBlurPasses);
    m_pBackdrop->SetAlpha(kBackdropAlpha);
}

void KXMenuWnd::Show(KXRect screenAnchor, int& direction)
{
    m_bShowing = true;
    const KXWndDeleteProbe probe(this);
    KXMenu::Items& items = m_pMenu->GetItems();
    if (!items.empty() && items.back()->Has(MENU_ITEM_SCROLL))
        items.pop_back();
    if (items.empty())
        m_pMenu->Add(kNoMenuId, TranslateString(L"n/a"), MENU_ITEM_DISABLED);
    for (size_t index = 0; probe.Survived() && index < items.size(); ++index)
        CreateMenuChildWindow(*items[index]);
    if (!probe.Survived())
        return;

    const bool isFirstShow = GetPositionCount() == 0;
    const KXRect rect = Place(screenAnchor, direction);
    KXWndPtr topmost = GetManager().GetOwner();
    while (topmost && topmost->GetParent())
        topmost = topmost->GetParent();
    if (topmost)
        topmost->UpdateWindow();
    if (!probe.Survived())
        return;
    if (isFirstShow && GetIsTranslucent())
        CaptureBackdrop(rect);

    SetWindowPos(rect, SWP_KX_TOPMOST | SWP_SHOWWINDOW);
    if (probe.Survived())
        BringToForeground(/*activate=*/false);
    // This gives a hosted window the focus. Keys that are waiting already come before the first paint.
    if (!probe.Survived() || !PositionChildWindows())
        return;
    m_bShowing = false;
    Redraw();
}

bool KXMenuWnd::Hide()
{
    const bool wasVisible = m_pMenu->GetIsShown();
    const bool hadFocus = GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/false);
    m_Tooltip.Hide();
    HideWindow();

    const KXMenu* heir = m_pMenu->GetParentMenu();
    while (heir && !heir->GetIsShown())
        heir = heir->GetParentMenu();
    if (hadFocus && heir)
        heir->GetWindow()->SetFocus();
    return wasVisible;
}

bool KXMenuWnd::HideIfNotSelected()
{
    return !GetManager().IsMenuOrChildSelected(m_pMenu) && Hide();
}
