#include "ui/controls/KXCheckbox.h"

#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{
constexpr KXSize kBoxSizeWithoutSkin(16, 16);
constexpr int kVerticalPadding = 4;
// From the top of a caption that wraps to the top of the box.
constexpr int kFirstLineOffset = 2;
constexpr int kIndeterminateAlpha = 128;

IKXSkinItem* GetBoxItem()
{
    return KXSkinningHelpers::GetValidItem(L"Frame", L"CheckBox");
}
} // namespace

KXTypedWndPtr<KXCheckbox> KXCompositeWnd::AddCheckbox(const KXString& text, int check)
{
    auto* checkbox = new KXCheckbox;
    checkbox->Create(this, text);
    checkbox->SetCheck(check);
    return AddControl(checkbox, /*owned=*/true);
}

void KXCheckbox::SetCheck(int check)
{
    if (check == m_nCheck)
        return;
    m_nCheck = check;
    Redraw();
    // Last, because the callback may destroy this control.
    FireEvent(EVENT_CLICK);
}

void KXCheckbox::ProcessClick()
{
    SetCheck(m_nCheck == kChecked ? kUnchecked : kChecked);
}

KXSize KXCheckbox::GetIdealSize(KXWndIdealSizeInfo* info)
{
    IKXSkinItem* item = GetBoxItem();
    const KXSize box = item ? item->GetSize() : KXUIGlobals::GetScaled(kBoxSizeWithoutSkin);
    const int captionLeft = box.cx + KXUIGlobals::GetScaled(kCaptionGap);
    const KXSize text = MeasureText(m_strCaption, m_font, TEXT_LEFT, GetOfferedWidth(info) - captionLeft);
    return {captionLeft + text.cx, KXUIGlobals::GetScaled(kVerticalPadding) + std::max(text.cy, box.cy)};
}

bool KXCheckbox::GetPtInItem(KXPoint point, EInteractiveModes mode)
{
    return KXButtonBase::GetPtInItem(point, mode) && m_rcHit.Contains(point);
}

bool KXCheckbox::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint)
{
    IKXSkinItem* item = GetBoxItem();
    if (!item)
        return true;

    const KXSize size = item->GetSize();
    CLayoutHelper layout(rect);
    KXRect box = layout.LayoutLeft(size.cx, size.cy, KXUIGlobals::GetScaled(kCaptionGap), /*center=*/true,
                                   /*consume=*/true, /*noClamp=*/true);
    KXRect textRect = layout.LayoutRemaining();
    DrawButtonText(buffer, textRect, m_strCaption, L"Frame::Checkbox", /*centered=*/false);
    if (textRect.Height() > MeasureText(L"", m_font).cy)
        box.MoveTo({box.left, textRect.top + KXUIGlobals::GetScaled(kFirstLineOffset)});

    if (m_nCheck == kIndeterminate)
    {
        item->Draw(buffer->GetImage(), box, GetCheckImageState(false));
        item->GetImage()->SetAlpha(kIndeterminateAlpha);
    }
    item->Draw(buffer->GetImage(), box, GetCheckImageState(m_nCheck != kUnchecked));
    item->GetImage()->SetAlpha(kOpaque);

    m_rcHit = {0, 0, textRect.right - rect.left, rect.Height()};
    return true;
}
