#include "ui/controls/menu/KXMenuWnd.h"

#include "ui/controls/menu/KXMenuManager.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

constexpr int kTextFlags = TEXT_IN_CONTROL | TEXT_IN_MENU | TEXT_VCENTER;
constexpr int kLineMargin = 4;
constexpr int kHeaderLineGap = 8;
constexpr int kHighlightMargin = 3;
constexpr int kHighlightInset = 2;
constexpr int kArrowSize = 4;
constexpr int kArrowShift = 5;
constexpr int kCheckMargin = 6;
constexpr int kCheckSize = 8;
constexpr double kCheckStroke = 1.6;

int Scaled(int length)
{
    return KXUIGlobals::GetScaled(length);
}

// At the height of `middle`, up to a little before the row's end.
void DrawRule(IKXImage& surface, int left, int middle, const KXRect& row, uint32_t color)
{
    if (const int right = row.right - Scaled(kLineMargin); left < right)
        surface.Line(left, middle, right, middle, color);
}

} // namespace

bool KXMenuWnd::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    if (!GetIsLive() || !buffer->IsValid() || !PositionChildWindows())
        return true;

    IKXImage& surface = *buffer->GetImage();
    DrawBackground(surface, rect);
    if (m_bScrollArrows && GetAppearance().scrollArrows)
        DrawScrollArrows(surface, rect);

    const KXClipScope clip(&surface, GetRowsRect());
    for (const auto& item : m_pMenu->GetItems())
    {
        if (buffer->GetRectInvalidated(item->m_rcItem.Moved(0, -m_nScrollOffset)))
            DrawRow(*buffer, *item);
    }
    DrawSkinItems(buffer, rect, mouse);
    return true;
}

KXRect KXMenuWnd::GetRowsRect() const
{
    return GetClientRect().Deflated(0, m_bScrollArrows ? GetScrollStripHeight() : 0);
}

// False when that ended the menu.
bool KXMenuWnd::PositionChildWindows()
{
    const KXRect band = GetRowsRect().Deflated(0, m_nVerticalMargin);
    const KXWndDeleteProbe probe(this);
    const KXMenu::Items& items = m_pMenu->GetItems();
    for (size_t index = 0; probe.Survived() && index < items.size(); ++index)
    {
        KXMenuItem& item = *items[index];
        CreateMenuChildWindow(item);
        if (!probe.Survived() || !item.m_pChild || !item.m_wndChild.IsWindow())
            continue;
        KXRect rect = item.m_rcContent.Moved(0, -m_nScrollOffset);
        rect.top = std::max(rect.top, band.top);
        rect.bottom = std::max(std::min(rect.bottom, band.bottom), rect.top);
        item.m_pChild->PositionMenu(rect);
    }
    return probe.Survived();
}

bool KXMenuWnd::GetIsTranslucent() const
{
    const IKXImage* image = GetAppearance().backImage.get();
    return m_pMenu->GetAllowTransparency() && image && image->IsValid();
}

void KXMenuWnd::DrawBackground(IKXImage& surface, const KXRect& rect) const
{
    const KXMenuAppearance& look = GetAppearance();
    if (GetIsTranslucent())
        surface.Fill(rect, 0, kTransparent);
    else
        surface.Fill(rect, look.backColor);
    if (!look.backImage || !look.backImage->DrawFrame(&surface, rect, 0))
        surface.Draw3dRect(rect, look.frameColor, look.frameColor);
    if (m_pBackdrop && GetIsTranslucent())
        m_pBackdrop->Draw(&surface, rect);
    surface.FillAlpha(kOpaque);
}

void KXMenuWnd::DrawRow(CGDIBuffer& buffer, const KXMenuItem& item) const
{
    IKXImage& surface = *buffer.GetImage();
    const KXMenuAppearance& look = GetAppearance();
    const KXRect row = item.m_rcItem.Moved(0, -m_nScrollOffset);
    const KXRect content = item.m_rcContent.Moved(0, -m_nScrollOffset);
    const bool highlighted = GetManager().GetIsItemHighlighted(&item);
    const uint32_t color = highlighted ? look.selectedTextColor : look.textColor;

    int textTop = content.top;
    if (item.Has(MENU_ITEM_SEPARATOR))
    {
        if (look.separatorLines)
            DrawRule(surface, row.left + Scaled(kLineMargin), row.CenterPoint().y, row, look.lineColor);
    }
    else if (item.Has(MENU_ITEM_HEADER))
    {
        DrawHeader(surface, item, row, content);
    }
    else if (!item.Has(MENU_ITEM_CHILD_WINDOW))
    {
        DrawRowBackground(surface, row, highlighted);
        textTop = DrawTexts(surface, item, content, item.Has(MENU_ITEM_DISABLED) ? look.disabledTextColor : color);
    }

    if (item.m_pSubMenu && look.subMenuArrows)
        DrawSubMenuArrow(surface, row, color);
    if (item.Has(MENU_ITEM_CHECKED) && !look.textChecks)
    {
        const KXRect cell(row.left + Scaled(kCheckMargin), textTop, row.left + m_nCheckColumn,
                          textTop + MeasureText(L"", look.font).cy);
        DrawCheckBox(buffer, cell.Centered({Scaled(kCheckSize), Scaled(kCheckSize)}), color);
    }
}

void KXMenuWnd::DrawHeader(IKXImage& surface, const KXMenuItem& item, const KXRect& row, KXRect content) const
{
    KXString left, right;
    GetLeftAndRightText(item, left, right);
    const int middle = content.CenterPoint().y;
    surface.DrawText(left, content, GetAppearance().textColor, m_HeaderFont, kTextFlags | TEXT_SINGLE_LINE);
    DrawRule(surface, content.right + Scaled(kHeaderLineGap), middle, row, GetAppearance().lineColor);
}

void KXMenuWnd::DrawRowBackground(IKXImage& surface, const KXRect& row, bool highlighted) const
{
    const KXMenuAppearance& look = GetAppearance();
    const KXRect rect = row.Deflated(Scaled(kHighlightMargin), std::max(look.rowInset - Scaled(kHighlightInset), 0));
    if (highlighted && look.selectedItemImage)
        look.selectedItemImage->DrawFrame(&surface, rect, look.selectedItemMode);
    else if (highlighted)
        surface.Fill(rect, look.selectedBackColor);
    else if (look.itemImage)
        look.itemImage->DrawFrame(&surface, rect, look.itemMode);
}

// Gives the top of the left text.
int KXMenuWnd::DrawTexts(IKXImage& surface, const KXMenuItem& item, const KXRect& content, uint32_t color) const
{
    IKXFont* font = GetAppearance().font;
    KXString left, right;
    KXRect leftRect = content;
    if (GetLeftAndRightText(item, left, right))
    {
        // From the unindented edge, so that the column stays straight below a header.
        KXRect rightRect = content;
        leftRect.right = rightRect.left = GetRightColumnEdge();
        surface.DrawText(right, rightRect, color, font, TEXT_VCENTER | TEXT_SINGLE_LINE);
    }
    surface.DrawText(left, leftRect, color, font, kTextFlags | (item.Has(MENU_ITEM_MULTI_LINE) ? 0 : TEXT_SINGLE_LINE));
    return leftRect.top;
}

void KXMenuWnd::DrawSubMenuArrow(IKXImage& surface, const KXRect& row, uint32_t color) const
{
    const int size = Scaled(kArrowSize);
    const int left = (2 * row.right - m_nArrowColumn - Scaled(kArrowShift)) / 2 - size / 2;
    const int middle = row.CenterPoint().y;
    for (int step = 0; step < size; ++step)
        surface.Line(left + step, middle - size + step, left + step, middle + size - 1 - step, color);
}

void KXMenuWnd::DrawScrollArrows(IKXImage& surface, const KXRect& rect) const
{
    const int size = Scaled(kArrowSize), tip = Scaled(1), middle = rect.CenterPoint().x;
    const int upperTip = GetScrollStripHeight() / 2 - size / 2;
    const int lowerTip = rect.Height() - (GetScrollStripHeight() - size) / 2;
    for (int step = 0; step < size; ++step)
    {
        for (const int y : {upperTip + step, lowerTip - step})
            surface.Line(middle - tip / 2 - step, y, middle + tip + step, y, GetAppearance().textColor);
    }
}

void KXMenuWnd::DrawCheckBox(CGDIBuffer& buffer, KXRect box, uint32_t color)
{
    // One stroke rather than lines of a pixel, which would drift apart on a scaled display.
    const double unit = box.Width() / static_cast<double>(kCheckSize);
    const KXPoint center = box.CenterPoint();
    const auto at = [&](double x, double y) { return KXShapePoint{center.x + x * unit, center.y + y * unit}; };
    buffer.GetImage()->DrawPolyline({at(-4.5, 0.5), at(-2.25, 2.75), at(2, -2.5)}, kCheckStroke * unit, color);
}
