#include "ui/controls/KXRadio.h"

#include "platform/KeyCodes.h"
#include "ui/controls/KXRadioArray.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{
IKXSkinItem* GetButtonItem()
{
    return KXSkinningHelpers::GetValidItem(L"Frame", L"RadioButton");
}

// Centred beside one line of text, and level with the first of several.
KXRect PlaceButton(KXRect strip)
{
    const int size = strip.Width();
    const int lineHeight = KXLayoutWnd::GetTextHeight();
    if (strip.Height() < 2 * lineHeight)
        return CLayoutHelper(strip).LayoutCenter(CLayoutHelper::kAll, size);
    return {strip.TopLeft() + KXPoint(0, std::max(lineHeight - size, 0) / 2), KXSize(size, size)};
}
} // namespace

KXTypedWndPtr<KXRadio> KXCompositeWnd::AddRadio(KXRadioArray* group, const KXString& text, int check)
{
    auto* radio = new KXRadio(group);
    radio->Create(this, text);
    radio->SetCheck(check, /*fire=*/true);
    return AddControl(radio, /*owned=*/true);
}

void KXRadio::SetCheck(int check, bool fire)
{
    if (check == m_nCheck)
        return;
    m_nCheck = check;
    Redraw();
    if (!check)
        return;

    for (int index = 0; m_pGroup && index < m_pGroup->GetCount(); ++index)
    {
        KXRadio* other = m_pGroup->GetRadioByIndex(index).Get();
        if (other && other != this)
            other->SetCheck(0, /*fire=*/true);
    }
    // Last, because the callback may destroy this control.
    if (fire)
        FireEvent(EVENT_CLICK);
}

void KXRadio::SetSeparatorLine(bool show)
{
    m_bSeparatorLine = show;
    Redraw();
}

void KXRadio::ProcessClick()
{
    SetCheck(1, /*fire=*/true);
}

bool KXRadio::GetWantsSpecialKey(int key)
{
    return KXButtonBase::GetWantsSpecialKey(key) || key == kKeyDown || key == kKeyUp;
}

void KXRadio::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    const KXWndDeleteProbe probe(this);
    KXButtonBase::OnKeyDown(key, repeat, flags);
    if (probe.Survived() && m_pGroup && IsWindowEnabled(false) && (key == kKeyDown || key == kKeyUp))
        MoveSelection(key == kKeyDown ? 1 : -1);
}

void KXRadio::MoveSelection(int step)
{
    const int count = m_pGroup->GetCount();
    const int current = m_pGroup->GetSelectedIndex();
    int next = current;
    for (int tried = 0; tried < count; ++tried)
    {
        next = (next + step + 2 * count) % count;
        const KXTypedWndPtr<KXRadio> radio = m_pGroup->GetRadioByIndex(next);
        if (next == current || !radio || !radio->IsWindowInteractive(EInteractiveModes::Click, false))
            continue;
        radio->SetCheck(1, /*fire=*/true);
        if (radio.IsWindow())
            radio->SetFocus();
        return;
    }
}

KXSize KXRadio::GetIdealSize(KXWndIdealSizeInfo* info)
{
    IKXSkinItem* item = GetButtonItem();
    const int captionLeft = (item ? item->GetSize().cx : 0) + KXUIGlobals::GetScaled(kCaptionGap);
    const KXSize text = MeasureText(m_strCaption, m_font, TEXT_LEFT, GetOfferedWidth(info) - captionLeft);
    return {captionLeft + text.cx, text.cy};
}

bool KXRadio::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint)
{
    IKXSkinItem* item = GetButtonItem();
    if (!item)
        return true;

    CLayoutHelper layout(rect);
    const KXRect strip = layout.GetLeft(item->GetSize().cx, KXUIGlobals::GetScaled(kCaptionGap)).GetRemainingRect();
    item->Draw(buffer->GetImage(), PlaceButton(strip), GetCheckImageState(m_nCheck != 0));

    KXRect textRect = layout.LayoutRemaining();
    DrawButtonText(buffer, textRect, m_strCaption, L"Frame::RadioButton", /*centered=*/false);
    if (m_bSeparatorLine)
        DrawDivider(buffer, rect, textRect.right, /*hasText=*/!m_strCaption.IsEmpty());

    m_rcHit = {0, 0, textRect.right - rect.left, rect.Height()};
    return true;
}
