#include "ui/report/KXReportCtrlDrawInfo.h"

#include "core/services/IKXProductInfo.h"
#include "core/services/Services.h"
#include "ui/report/KXListReportCtrlItem.h"

namespace
{

constexpr wchar_t kSection[] = L"List";
// In 128ths of the way from the text to the background.
constexpr int kDimmedShare = 76;
constexpr uint32_t kOpaqueBits = 0xFF000000;

} // namespace

void KXReportCtrlDrawInfo::Empty()
{
    IKXProductInfo* product = GetProductInfo(/*create=*/false);
    m_bGridLines = false;
    m_bSquareRowImages = product && product->GetFeature(PRODUCT_FEATURE_LIST_CELL_LAYOUT);
    LoadColors();
    m_nHorizontalScrollbarMode = m_nVerticalScrollbarMode = SCROLLBAR_AUTOMATIC;
    m_strSkinSection = kSection;
    m_strSelectionItem = L"Selection";
}

void KXReportCtrlDrawInfo::LoadColors()
{
    m_nTextColor = GetKXColor(VQ_COLOR_LIST_TEXT, kSection);
    m_nSelectedTextColor = GetKXColor(VQ_COLOR_LIST_SELECTED_TEXT, kSection);
    m_nEmphasizedTextColor = GetKXColor(VQ_COLOR_LIST_EMPHASIZED_TEXT, kSection);
    m_nEmphasizedSelectedTextColor = GetKXColor(VQ_COLOR_LIST_EMPHASIZED_SELECTED_TEXT, kSection);
    m_nHotTextColor = GetKXColor(VQ_COLOR_LIST_HOT_TEXT, kSection);
    m_nSecondaryTextColor = GetKXColor(VQ_COLOR_LIST_SECONDARY_TEXT, kSection);
    m_nBackColor = GetKXColor(VQ_COLOR_LIST_BACK, kSection);
    m_nSelectedBackColor = GetKXColor(VQ_COLOR_LIST_SELECTED_BACK, kSection);
    m_nUnfocusedBackColor = GetKXColor(VQ_COLOR_LIST_UNFOCUSED_BACK, kSection);
    m_nHotBackColor = GetKXColor(VQ_COLOR_LIST_HOT_BACK, kSection);
    m_nAlternateBackColor = GetKXColor(VQ_COLOR_LIST_ALTERNATE_BACK, kSection);
    m_nDisabledBackColor = GetKXColor(VQ_COLOR_LIST_DISABLED_BACK, kSection);
    m_nGridColor = GetKXColor(VQ_COLOR_LIST_GRID, kSection);
}

uint32_t KXReportCtrlDrawInfo::GetRowBackColor(int row) const
{
    return m_bGridLines && row % 2 == 1 ? m_nAlternateBackColor : m_nBackColor;
}

uint32_t KXReportCtrlDrawInfo::GetDimmedTextColor() const
{
    return MixColors(m_nTextColor, m_nBackColor, kDimmedShare) | kOpaqueBits;
}

uint32_t KXReportCtrlDrawInfo::GetTextColor(const KXListReportCtrlItemCellDrawInfo* cell, bool selected, bool hot,
                                            bool disabled) const
{
    if (cell && cell->m_nTextColor != kDefaultColor)
        return cell->m_nTextColor;
    if (disabled)
        return GetDimmedTextColor();
    if (cell && cell->m_bEmphasized)
        return selected ? m_nEmphasizedSelectedTextColor : m_nEmphasizedTextColor;
    return selected ? m_nSelectedTextColor : hot ? m_nHotTextColor : m_nTextColor;
}
