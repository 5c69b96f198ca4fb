#include "ui/report/KXListReportCtrlItem.h"

#include "ui/report/KXListReportCtrl.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

// How far the background of a very wide row reaches out of view: enough to hide its ends.
constexpr int kRowOverhang = 16;

} // namespace

KXListReportCtrlItem::KXListReportCtrlItem(KXListReportCtrl* list) : KXReportCtrlItem(list) {}

KXListReportCtrl* KXListReportCtrlItem::GetList() const
{
    return static_cast<KXListReportCtrl*>(m_pData);
}

void KXListReportCtrlItem::GetText(KXString& text, int column) const
{
    KXReportCtrlItem::GetText(text, column);
    if (GetHasTextStorage())
        return;
    // The row is asked for by its place in the layout, which a row inserted since has not got yet: without the layout,
    // the text would be another row's.
    GetList()->LayoutReportControl(/*force=*/false);
    GetList()->GetOwnerDataItemText(GetDisplayIndex(), column, text);
}

// The check box goes with column 0, wherever that is shown, and takes presses where its cell draws it.
KXRect KXListReportCtrlItem::LayoutCheckbox(KXReportCtrl* control, CLayoutHelper& layout)
{
    const KXRect box = KXReportCtrlItem::LayoutCheckbox(control, layout);
    const KXRect cell = GetList()->GetSubItemRect(this, 0);
    if (box.IsEmpty() || cell.IsEmpty())
        return box;
    const KXRect drawn = GetList()->DescribeCell(this, 0).AnalyzeSizes().m_rcCheck;
    return !drawn.IsEmpty() ? drawn : box.Moved(cell.left + GetRect().left - control->GetItemRect(this).left, 0);
}

bool KXListReportCtrlItem::DrawItem(const KXReportCtrlDrawItemsInfo& info, CGDIBuffer* buffer)
{
    KXListReportCtrl* list = GetList();
    if (info.m_nPass != KXReportCtrlDrawItemsInfo::PASS_ITEM || !buffer->IsValid())
        return false;
    const KXRect rect = list->GetItemRect(this);
    if (rect.IsEmpty())
        return false;

    const int row = GetDisplayIndex();
    const bool selected = list->GetDrawItemSelected(this);
    const bool hot = info.GetIsHot(rect) || this == list->GetAnchorItem();
    KXListReportCtrlItemCellDrawInfo cell(list, row, kNoColumn);
    list->GetCellDrawInfo(&cell);

    IKXImage* image = buffer->GetImage();
    const KXReportCtrlDrawInfo& look = list->GetDrawInfo();
    const int overhang = KXUIGlobals::GetScaled(kRowOverhang);
    const KXRect background(std::max(rect.left, -overhang), rect.top,
                            std::min(rect.right, image->GetWidth() + overhang), rect.bottom);
    KXSkinningHelpers::DrawSelectionBackground(image, background, selected, cell.m_bFocusedLook, hot, info.m_bDisabled,
                                               look.GetRowBackColor(row), look.m_nSelectedBackColor, kDefaultColor,
                                               look.m_nHotBackColor, look.m_nDisabledBackColor, look.m_strSkinSection,
                                               look.m_strSelectionItem, /*fillBack=*/true);
    list->DrawItemVerticalGridlines(buffer, rect);
    const uint32_t color = look.GetTextColor(&cell, selected, hot, info.m_bDisabled);

    KXArray<KXRect> cells;
    list->GetDrawSubItemRects(this, cells);
    for (int column = 0; column < cells.GetCount(); ++column)
    {
        KXRect area = cells[column];
        if (column == 0)
            area.left += GetRect().left;
        if (area.IsEmpty())
            continue;

        cell.Empty(row, column);
        cell.m_pTarget = image;
        cell.m_rcCell = area;
        cell.m_ptMouse = info.m_ptMouseClient;
        // Only where the pointer is, and is followed: the anchor row lights up as a row, not in a cell.
        cell.m_bHot = info.GetIsHot(area);
        list->UpdateColumnRectangleForDrawing(column, area);
        // Each cell to itself, so that nothing a cell draws reaches into its neighbours.
        const KXClipScope clip(image, area);
        list->GetCellDrawInfo(&cell);
        DrawCell(cell, *buffer, color);
    }
    return true;
}

void KXListReportCtrlItem::DrawCell(KXListReportCtrlItemCellDrawInfo& cell, CGDIBuffer& buffer, uint32_t rowColor) const
{
    KXListReportCtrl* list = GetList();
    const std::unique_ptr<IKXImage> strip = cell.AttachAdditionalImages();
    const KXListReportCtrlCellRects rects = cell.AnalyzeSizes();
    cell.DrawImage(buffer, rects, list->GetItemImage(cell.m_nRow), /*dimmed=*/false);

    KXRect text = rects.m_rcText;
    cell.DrawText(buffer, text, list->GetFont(), rowColor);
    cell.DrawProgress(buffer, text, rects.m_nTextLeft);
    cell.DrawCombo(buffer);
}
