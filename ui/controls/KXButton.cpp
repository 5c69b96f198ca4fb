#include "ui/controls/KXButton.h"

#include "core/services/IKXSkinning.h"
#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr const wchar_t* kDefaultSkinWindow = L"Frame";
constexpr const wchar_t* kDefaultSkinName = L"Button";

constexpr KXSize kStandardSize(75, 23);
constexpr KXSize kCaptionPadding(20, 8);
constexpr KXSize kCaptionInset(4, 1);

// For a state that the skin item has no picture of.
constexpr int kStandInAlpha = 100;

constexpr int kHitMaskState = 4;
constexpr uint32_t kHitMaskAlpha = 100;
constexpr int kAlphaShift = 24; // The alpha of a pixel is its top byte.

KXSize GetLarger(KXSize a, KXSize b)
{
    return {std::max(a.cx, b.cx), std::max(a.cy, b.cy)};
}
} // namespace

KXTypedWndPtr<KXButton> KXCompositeWnd::AddButton(const KXString& text)
{
    auto* button = new KXButton;
    button->Create(this, text);
    return AddControl(button, /*owned=*/true);
}

KXTypedWndPtr<KXButton> KXCompositeWnd::AddCustomButton(const KXString& text, const KXString& skinWindow,
                                                        const KXString& skinName)
{
    const KXTypedWndPtr<KXButton> button = AddButton(text);
    button->SetSkinItemWindow(skinWindow);
    button->SetSkinItemName(skinName);
    button->SetTabStop(false);
    return button;
}

const wchar_t* KXButton::GetSkinWindow() const
{
    return m_strSkinWindow.IsEmpty() ? kDefaultSkinWindow : m_strSkinWindow.GetString();
}

const wchar_t* KXButton::GetSkinName() const
{
    return m_strSkinName.IsEmpty() ? kDefaultSkinName : m_strSkinName.GetString();
}

IKXSkinItem* KXButton::GetSkinItem(bool customOnly) const
{
    if (customOnly && m_strSkinWindow.IsEmpty() && m_strSkinName.IsEmpty())
        return nullptr;
    IKXSkinning* skinning = GetKXSkinning();
    return skinning ? skinning->GetItem(GetSkinWindow(), GetSkinName()) : nullptr;
}

void KXButton::SetSkinString(KXString& stored, const KXString& text, const wchar_t* defaultText)
{
    if (stored.IsEqualNoCase(text))
        return;
    stored = text.IsEqualNoCase(defaultText) ? KXString() : text;
    if (!stored.IsEmpty())
        m_bStandardLook = false;
    Redraw();
}

void KXButton::SetSkinItemWindow(const KXString& section)
{
    SetSkinString(m_strSkinWindow, section, kDefaultSkinWindow);
}

void KXButton::SetSkinItemName(const KXString& name)
{
    SetSkinString(m_strSkinName, name, kDefaultSkinName);
}

void KXButton::SetAllowStretchSkinItem(bool allow)
{
    if (std::exchange(m_bAllowStretch, allow) != allow)
        Redraw();
}

KXSize KXButton::GetIdealSize(KXWndIdealSizeInfo*)
{
    KXSize size = m_bStandardLook ? KXUIGlobals::GetScaled(kStandardSize) : KXSize();
    if (IKXSkinItem* item = GetSkinItem(/*customOnly=*/true); item && item->IsValid())
        size = GetLarger(size, item->GetSize());
    if (!m_bStandardLook && m_strCaption.IsEmpty())
        return size;

    const KXSize text = MeasureText(m_strCaption, m_font);
    const KXSize padding = KXUIGlobals::GetScaled(kCaptionPadding);
    return GetLarger(size, {text.cx + padding.cx, text.cy + padding.cy});
}

bool KXButton::GetPtInItem(KXPoint point, EInteractiveModes mode)
{
    if (!KXButtonBase::GetPtInItem(point, mode))
        return false;
    IKXSkinItem* item = GetSkinItem(/*customOnly=*/false);
    if (!item || item->GetStateCount() <= kHitMaskState)
        return true;

    CGDIBuffer mask;
    if (!mask.CreateBuffer(GetClientRect()))
        return true;
    item->Draw(mask.GetImage(), GetClientRect(), kHitMaskState);
    return mask.GetImage()->GetPixel(point.x, point.y) >> kAlphaShift >= kHitMaskAlpha;
}

void KXButton::DrawSkinItem(IKXSkinItem& item, IKXImage* target, KXRect rect) const
{
    IKXImage* image = item.GetImage();
    const int alpha = image->GetAlpha();
    int state = static_cast<int>(GetDrawState());
    if (state >= item.GetStateCount())
    {
        state = GetDrawState() == EDrawStates::Disabled ? 0 : item.GetStateCount() - 1;
        image->SetAlpha(kStandInAlpha);
    }
    if (!m_bAllowStretch)
        rect = CLayoutHelper(rect).LayoutCenter(item.GetSize().cx, item.GetSize().cy);
    item.Draw(target, rect, state);
    image->SetAlpha(alpha);
}

bool KXButton::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint)
{
    if (IKXSkinItem* item = GetSkinItem(/*customOnly=*/false); item && item->IsValid())
        DrawSkinItem(*item, buffer->GetImage(), rect);

    const int edge = KXUIGlobals::GetScaled(1);
    const int shift = GetDrawState() == EDrawStates::Pressed ? edge : 0;
    const KXSize inset = KXUIGlobals::GetScaled(kCaptionInset);
    KXRect textRect = rect.Deflated({shift, shift, edge, edge}).Deflated(inset.cx, inset.cy);
    DrawButtonText(buffer, textRect, GetWindowText(), KXString(GetSkinWindow()) + L"::" + GetSkinName(),
                   /*centered=*/true);
    return true;
}

void KXButton::ProcessHoldDown()
{
    FireEvent(EVENT_HOLD_DOWN);
}
