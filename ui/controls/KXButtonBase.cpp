#include "ui/controls/KXButtonBase.h"

#include "core/app/CProcessInfo.h"
#include "core/services/IKXSkinning.h"
#include "core/services/Services.h"
#include "platform/KeyCodes.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXUIGlobals.h"

#include <utility>

namespace
{
constexpr int kFadeInMs = 150;
constexpr int kFadeOutMs = 250;

constexpr int kDividerHeight = 2;
constexpr int kDividerGap = 8;

// The Space that ends a screen saver must not press a button.
bool GetScreenSaverJustEnded()
{
    constexpr uint64_t kQuietMs = 10000;
    const CProcessInfo* process = GetProcessInfo();
    return process && process->GetScreenSaverLastActiveMS() < kQuietMs;
}
} // namespace

bool KXButtonBase::Create(const KXWndPtr& parent, const KXString& text)
{
    SetTabStop(true);
    m_strCaption = text;
    SetFont(GetDefaultFont(), /*redraw=*/false, /*owned=*/false);
    return KXControlWnd::Create(parent);
}

void KXButtonBase::SetWindowText(const wchar_t* text)
{
    if (m_strCaption == text)
        return;
    m_strCaption = text;
    SetNeedsLayout();
    Redraw();
}

void KXButtonBase::SetForceDown(bool force)
{
    if (std::exchange(m_bForceDown, force) != force)
        Redraw();
}

void KXButtonBase::SetForceOver(bool force)
{
    if (std::exchange(m_bForceOver, force) != force)
        Redraw();
}

bool KXButtonBase::GetTabStop()
{
    return KXControlWnd::GetTabStop() && GetClickable();
}

bool KXButtonBase::GetWantsSpecialKey(int key)
{
    return GetClickable() && (key == kKeyReturn || (key == kKeySpace && GetSpaceClicks()));
}

void KXButtonBase::ProcessClick()
{
    if (m_bHoverMenu)
        ShowAutoKillMenu(this, 0);
    else
        FireEvent(EVENT_CLICK);
}

KXButtonBase::EDrawStates KXButtonBase::ChooseDrawState(KXPoint mouse)
{
    if (!IsWindowEnabled(false))
        return EDrawStates::Disabled;
    if (!GetClickable())
        return EDrawStates::Normal;
    if (m_bForceDown || m_bPressed)
        return EDrawStates::Pressed;
    const bool over = m_bForceOver || GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true) ||
                      GetPtInItem(mouse, EInteractiveModes::Click);
    return over ? EDrawStates::Over : EDrawStates::Normal;
}

void KXButtonBase::UpdateDrawState(KXPoint mouse)
{
    const EDrawStates state = ChooseDrawState(mouse);
    if (state == m_nDrawState && m_bDrawStateShown)
        return;
    // The animation starts from a picture of the old state. A control shown for the first time, such as one
    // created disabled, appears in its state at once.
    if (m_bDrawStateShown)
        Animate(state == EDrawStates::Normal ? kFadeOutMs : kFadeInMs, {});
    m_bDrawStateShown = true;
    m_nDrawState = state;
}

void KXButtonBase::OnTimer(unsigned id)
{
    if (id != TIMER_BUTTON_HOLD_DOWN)
    {
        const KXWndDeleteProbe probe(this);
        KXControlWnd::OnTimer(id);
        // While the pointer is in the control, this polls for it leaving the hit area as well.
        if (id == TIMER_MOUSE_LEAVE && probe.Survived())
            RedrawIfOverChanged(KXMousePoint(this));
        return;
    }

    KillTimer(id);
    ++m_nHoldDownTicks;
    const KXWndDeleteProbe probe(this);
    ProcessHoldDown();
    // A tick whose handler saw the button let go, as a modal loop run from it may, would otherwise repeat with no
    // press to end it.
    if (probe.Survived() && m_bPressed && m_nHoldDownIntervalMs > 0)
        SetTimer(id, m_nHoldDownIntervalMs);
}

void KXButtonBase::RedrawIfClickable()
{
    if (GetClickable())
        Redraw();
}

void KXButtonBase::RedrawIfOverChanged(KXPoint mouse)
{
    if (GetClickable() && m_bDrawStateShown && ChooseDrawState(mouse) != m_nDrawState)
        Redraw();
}

void KXButtonBase::OnMouseMove(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXControlWnd::OnMouseMove(point);
    if (probe.Survived())
        RedrawIfOverChanged(point);
}

void KXButtonBase::OnMouseEnter()
{
    RedrawIfClickable();
}

void KXButtonBase::OnMouseLeave()
{
    KXControlWnd::OnMouseLeave();
    RedrawIfClickable();
}

void KXButtonBase::OnSetFocus(const KXWndPtr&)
{
    RedrawIfClickable();
}

void KXButtonBase::OnKillFocus(const KXWndPtr&)
{
    RedrawIfClickable();
}

void KXButtonBase::OnLButtonDown(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXControlWnd::OnLButtonDown(point);
    if (!probe.Survived() || !GetPtInItem(point, EInteractiveModes::Click))
        return;

    m_bPressed = true;
    if (GetTabStop())
        SetFocus();
    if (!probe.Survived())
        return;
    SetCapture();
    m_nHoldDownTicks = 0;
    if (m_nHoldDownDelayMs > 0)
        SetTimer(TIMER_BUTTON_HOLD_DOWN, m_nHoldDownDelayMs);
    Redraw();
}

void KXButtonBase::OnLButtonUp(KXPoint point)
{
    if (m_bPressed)
    {
        ReleaseCapture();
        KillTimer(TIMER_BUTTON_HOLD_DOWN);
        if (std::exchange(m_nHoldDownTicks, 0) > 0)
        {
            const KXWndDeleteProbe probe(this);
            ProcessHoldDown();
            if (!probe.Survived())
                return;
            OnStopClickSequence();
        }
        m_bPressed = false;
        Redraw();
    }
    KXControlWnd::OnLButtonUp(point);
}

void KXButtonBase::OnRButtonUp(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXControlWnd::OnRButtonUp(point);
    if (probe.Survived())
        FireEvent(EVENT_RIGHT_BUTTON_UP);
}

void KXButtonBase::OnLButtonClk(KXPoint)
{
    ProcessClick();
}

void KXButtonBase::OnLButtonDblClk(KXPoint)
{
    FireEvent(EVENT_DOUBLE_CLICK);
}

bool KXButtonBase::GetContinueClickSequence(KXPoint point, EMouseButtons button, bool checkTime)
{
    return KXControlWnd::GetContinueClickSequence(point, button, checkTime) && GetClickable() &&
           GetPtInItem(point, EInteractiveModes::Click) && m_nHoldDownTicks == 0;
}

void KXButtonBase::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    const KXWndDeleteProbe probe(this);
    KXControlWnd::OnKeyDown(key, repeat, flags);
    // A disabled button takes no click from the keyboard, as it takes none from the mouse.
    if (!probe.Survived() || !GetClickable() || !IsWindowEnabled(false))
        return;
    if (key == kKeyReturn || (key == kKeySpace && GetSpaceClicks() && !GetScreenSaverJustEnded()))
        ProcessClick();
}

int KXButtonBase::OnGetCursor(KXPoint)
{
    return GetShowHandCursor() && GetPtInItem(KXMousePoint(this), EInteractiveModes::Hover) ? IDC_HAND : IDC_ARROW;
}

void* KXButtonBase::GetShowAutoKillMenuItem(KXPoint point)
{
    return m_bHoverMenu && GetPtInItem(point, EInteractiveModes::Lookup) ? this : nullptr;
}

bool KXButtonBase::OnShowAutoKillMenu(void* item)
{
    if (item != this)
        return false;
    FireEvent(EVENT_HOVER_MENU);
    return true;
}

uint32_t KXButtonBase::GetTextColor(EDrawStates state, const KXString& section)
{
    static constexpr const wchar_t* kNames[] = {L"TextColor", L"OverTextColor", L"PressedTextColor",
                                                L"DisabledTextColor"};
    IKXSkinning* skinning = GetKXSkinning();
    if (!skinning)
        return kDefaultColor;
    // The skin's colour lookup takes no flags: a section without the colour falls back to "Frame" by itself.
    const uint32_t base = skinning->GetColor(section, kNames[0], kDefaultColor);
    return skinning->GetColor(section, kNames[static_cast<int>(state)], base);
}

void KXButtonBase::DrawButtonText(CGDIBuffer* buffer, KXRect& rect, KXString text, KXString section, bool centered)
{
    if (!GetKXSkinning())
        return;
    text.Replace(L"&&", L"&");
    if (section.IsEmpty())
        section = L"Frame::Button";

    const int flags = TEXT_IN_CONTROL | TEXT_VCENTER | (centered ? TEXT_CENTER | TEXT_SINGLE_LINE : TEXT_LEFT);
    IKXImage* image = buffer->GetImage();
    image->DrawText(text, rect, GetTextColor(m_nDrawState, section), m_font, flags);
    if (!rect.IsEmpty())
        image->FillAlpha(kOpaque, rect);
}

int KXButtonBase::GetDividerHeight()
{
    return KXUIGlobals::GetScaled(kDividerHeight);
}

void KXButtonBase::DrawDivider(CGDIBuffer* buffer, KXRect rect, int textRight, bool hasText)
{
    rect.left = textRight + (hasText ? kDividerGap : 0);
    // Frame within frame, so that a scaled line is not hollow.
    KXRect line = CLayoutHelper(rect).LayoutCenter(CLayoutHelper::kAll, GetDividerHeight());
    for (; !line.IsEmpty(); line.Deflate(1, 1))
        buffer->Draw3dRect(&line, GetKXColor(VQ_COLOR_SHADOW), GetKXColor(VQ_COLOR_HIGHLIGHT));
}

int KXButtonBase::GetCheckImageState(bool checked) const
{
    return 2 * static_cast<int>(m_nDrawState) + (checked ? 1 : 0);
}

int KXButtonBase::GetOfferedWidth(const KXWndIdealSizeInfo* info)
{
    return info && info->m_nWidth > 0 ? info->m_nWidth : kUnlimitedWidth;
}
