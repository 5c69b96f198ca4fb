#include "core/services/KXFontDescriptor.h"
#include "core/services/Services.h"
#include "ui/report/KXReportCtrl.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

constexpr KXRect kItemMargins(4, 2, 4, 2);
constexpr int kExpandButtonSize = 16;
constexpr int kPlainExpandButtonSize = 9;
constexpr int kPlainExpandSignInset = 2;
constexpr int kPartGap = 4;

int GetIconSize()
{
    return KXUIGlobals::GetScaled(kSmallIconSize);
}

KXRect TakeBoxFromLeft(CLayoutHelper& layout, int width, int gap)
{
    return layout.LayoutLeft(width, GetIconSize(), gap, /*center=*/true, /*consume=*/true, /*noClamp=*/true);
}

void DrawExpandButton(CGDIBuffer& buffer, const KXRect& rect, bool expanded)
{
    if (IKXSkinItem* button = KXSkinningHelpers::GetValidItem(L"Tree", L"ExpandButton"))
    {
        const KXSize size(std::min(button->GetSize().cx, GetIconSize()), std::min(button->GetSize().cy, GetIconSize()));
        button->Draw(buffer.GetImage(), rect.Centered(size), expanded ? 1 : 0);
        return;
    }

    const uint32_t color = GetKXColor(VQ_COLOR_TREE_EXPAND_BUTTON);
    const KXRect box = rect.Centered({kPlainExpandButtonSize, kPlainExpandButtonSize});
    const KXRect sign = box.Deflated(kPlainExpandSignInset, kPlainExpandSignInset);
    const KXPoint middle = box.CenterPoint();
    buffer.Draw3dRect(&box, color, color);
    buffer.Line(sign.left, middle.y, sign.right, middle.y, color);
    if (!expanded)
        buffer.Line(middle.x, sign.top, middle.x, sign.bottom, color);
}

} // namespace

bool KXReportCtrlItem::AnalyzeItemRect(KXReportCtrl* control, KXReportCtrlItemRects& rects)
{
    rects = {};
    rects.m_rcItem = control->GetItemRect(this);
    if (rects.m_rcItem.IsEmpty())
        return true;

    // The selection also covers the indentation.
    rects.m_rcBackground = rects.m_rcItem;
    if (m_nColumn == 0 && !GetRowStyle())
        rects.m_rcBackground.left = control->GetItemsRect().left;

    CLayoutHelper layout(rects.m_rcItem.Deflated(kItemMargins));
    rects.m_rcExpand = LayoutExpandButton(control, layout);
    rects.m_rcCheckbox = LayoutCheckbox(control, layout);
    rects.m_rcAdditionalImages = LayoutAdditionalImages(layout);
    AnalyzeItemRectTextAndImage(control, layout, rects.m_rcImage, rects.m_rcText, rects.m_rcExpand);
    return true;
}

KXRect KXReportCtrlItem::LayoutExpandButton(KXReportCtrl* control, CLayoutHelper& layout)
{
    if (control->GetItemIsAtRoot(this) && !control->GetShowRootExpandButtons())
        return {};
    if (!GetExpandable() && !control->GetIndentLeafItems())
        return {};

    const auto take = control->GetExpandButtonOnRight(this) ? &CLayoutHelper::LayoutRight : &CLayoutHelper::LayoutLeft;
    const KXRect box = (layout.*take)(kExpandButtonSize, kExpandButtonSize, GetPlusToTextSpacing(), /*center=*/true,
                                      /*consume=*/!GetRowStyle(), /*noClamp=*/true);
    return GetExpandable() ? box : KXRect();
}

KXRect KXReportCtrlItem::LayoutCheckbox(KXReportCtrl* control, CLayoutHelper& layout)
{
    return control->GetShowCheckboxes() ? TakeBoxFromLeft(layout, GetIconSize(), kPartGap) : KXRect();
}

KXRect KXReportCtrlItem::LayoutAdditionalImages(CLayoutHelper& layout)
{
    const int count = m_aryAdditionalImages.GetCount();
    if (count == 0)
        return {};
    const int width = count * GetIconSize() + (count - 1) * KXUIGlobals::GetScaled(kAdditionalImageGap);
    return TakeBoxFromLeft(layout, width, kPartGap);
}

void KXReportCtrlItem::AnalyzeItemRectTextAndImage(KXReportCtrl* control, CLayoutHelper& layout, KXRect& image,
                                                   KXRect& text, KXRect& expand)
{
    const bool allowImage = !GetFlag(ITEM_NO_IMAGE);
    if (!GetRowStyle())
    {
        if (allowImage && (m_nImage != kNoImage || control->GetReserveImageSpace()))
            image = TakeBoxFromLeft(layout, GetIconSize(), GetImageToTextSpacing());
        text = layout.GetRemainingRect();
        return;
    }

    const KXRect upper = layout.LayoutTop(layout.GetHeight() / 2, CLayoutHelper::kAll, 0);
    if (!expand.IsEmpty())
        expand.MoveTo({expand.left, upper.Centered(expand.Size()).top});
    if (allowImage && m_nImage != kNoImage)
        image = upper.Centered({GetIconSize(), GetIconSize()});
    text = layout.GetRemainingRect();
}

bool KXReportCtrlItem::DrawItem(const KXReportCtrlDrawItemsInfo& info, CGDIBuffer* buffer)
{
    auto* control = static_cast<KXReportCtrl*>(m_pData->GetWnd());
    KXReportCtrlItemRects rects;
    if (info.m_nPass != KXReportCtrlDrawItemsInfo::PASS_ITEM || !control || !buffer->IsValid() ||
        !AnalyzeItemRect(control, rects) || rects.m_rcItem.IsEmpty())
        return false;

    const bool selected = control->GetDrawItemSelected(this);
    const bool hover = !GetFlag(ITEM_HEADER | ITEM_HIDDEN) && info.GetIsHot(rects.m_rcItem);

    KXFontDescriptor description;
    if (const IKXFont* controlFont = control->GetFont())
        controlFont->GetDescriptor(description);
    else if (IFontManager* fonts = GetFontManager())
        fonts->GetDefaultDescriptor(description);
    UpdateTextFont(control, description);
    KXFont font;
    font.CreateFontIndirect(&description);

    DrawItemBackground(control, buffer, selected, rects.m_rcBackground, hover, info.m_bDisabled);
    if (!rects.m_rcExpand.IsEmpty())
        DrawExpandButton(*buffer, rects.m_rcExpand, GetFlag(ITEM_EXPANDED));
    DrawCheckbox(control, buffer, rects.m_rcCheckbox);
    control->DrawIcon(m_nImage, buffer, rects.m_rcImage);
    DrawItemText(control, buffer, rects.m_rcText, rects.m_rcItem, font,
                 GetTextColor(control, selected, hover, info.m_bDisabled));
    return true;
}

void KXReportCtrlItem::DrawItemBackground(KXReportCtrl* control, CGDIBuffer* buffer, bool selected, KXRect rect,
                                          bool hover, bool disabled)
{
    const KXReportCtrlDrawInfo& look = control->GetDrawInfo();
    KXSkinningHelpers::DrawSelectionBackground(
        buffer->GetImage(), rect, selected, control->GetIsFocused(), hover, disabled,
        look.GetRowBackColor(m_nDisplayIndex), look.m_nSelectedBackColor, kDefaultColor, look.m_nHotBackColor,
        look.m_nDisabledBackColor, control->GetGridStyleNavigation() ? L"List" : L"Tree", L"Selection",
        /*fillBack=*/look.m_bGridLines);
}

void KXReportCtrlItem::DrawItemText(KXReportCtrl*, CGDIBuffer* buffer, KXRect textRect, KXRect, IKXFont* font,
                                    uint32_t color)
{
    KXString text;
    GetText(text, 0);
    buffer->GetImage()->DrawText(text, textRect, color, font,
                                 TEXT_VCENTER | (GetFlag(ITEM_CENTER_TEXT) ? TEXT_CENTER : TEXT_LEFT));
}

void KXReportCtrlItem::DrawCheckbox(KXReportCtrl* control, CGDIBuffer* buffer, KXRect rect)
{
    if (!rect.IsEmpty())
        control->DrawCheck(GetCheckState(), buffer, rect);
}

uint32_t KXReportCtrlItem::GetTextColor(KXReportCtrl* control, bool selected, bool hover, bool disabled)
{
    constexpr uint32_t kColorMask = 0xFFFFFF;
    return control->GetDrawInfo().GetTextColor(nullptr, selected, hover, disabled || GetFlag(ITEM_DIMMED)) & kColorMask;
}

void KXReportCtrlItem::UpdateTextFont(KXReportCtrl* control, KXFontDescriptor& description)
{
    if (!control->GetItemIsAtRoot(this))
        return;
    description.ScaleHeight(control->GetTopLevelFontHeightScale());
    description.ScaleWeight(control->GetTopLevelFontWeightScale());
}
