#include "ui/window/KXControlWnd.h"

#include "core/app/KXProcess.h"
#include "core/services/Services.h"
#include "ui/controls/KXSimpleTooltip.h"

KXControlWnd::KXControlWnd() : m_pTooltip(std::make_unique<KXSimpleTooltip>()) {}

KXControlWnd::~KXControlWnd()
{
    // A control may be deleted without having been destroyed or removed.
    m_nWindowState = EWindowStates::Terminated;
    m_pTooltip->Hide();
    RemoveAllControls();
    KXControlWnd::ReleaseCapture();
    if (m_wndParent)
        m_wndParent->KillControlTimers(this);
}

bool KXControlWnd::Create(const KXWndPtr& parent)
{
    DestroyWindow();
    m_nWindowState = EWindowStates::Initializing;
    SetParent(parent);
    m_nThreadId = KXProcess::GetCurrentThread();
    OnInitialize();
    m_nWindowState = EWindowStates::Initialized;
    return true;
}

bool KXControlWnd::DestroyWindow()
{
    if (m_nWindowState != EWindowStates::Initialized)
        return true;
    m_nWindowState = EWindowStates::Terminating;
    OnTerminate();
    m_nWindowState = EWindowStates::Terminated;
    return true;
}

bool KXControlWnd::IsWindow() const
{
    return m_nWindowState == EWindowStates::Initializing || m_nWindowState == EWindowStates::Initialized;
}

int KXControlWnd::GetProcessId() const
{
    return KXProcess::GetCurrentProcessId();
}

void KXControlWnd::SetParent(const KXWndPtr& parent)
{
    if (m_wndParent)
        m_wndParent->MoveControlTimers(this, parent);
    m_wndParent = parent;
}

KXRect KXControlWnd::GetClientRect() const
{
    return KXRect(m_rcParent.Size());
}

KXRect KXControlWnd::GetWindowRect() const
{
    return m_wndParent ? m_rcParent.Moved(m_wndParent->GetClientToScreenOffset()) : m_rcParent;
}

bool KXControlWnd::SetWindowPos(KXRect rect, int flags, const KXWndPtr&)
{
    if (rect != m_rcParent || m_bForceLayoutOnPositioning || GetNeedsLayout())
    {
        m_rcParent = rect;
        const KXWndDeleteProbe probe(this);
        Layout();
        if (probe.GetDeleted())
            return true;
    }
    ++m_nPositionCount;
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(true);
    else if (flags & SWP_HIDEWINDOW)
        HideWindow();
    return true;
}

void KXControlWnd::EnableWindow(bool enable)
{
    if (m_bEnabled.exchange(enable) != enable)
        Redraw();
}

bool KXControlWnd::IsWindowEnabled(bool includeParents) const
{
    return m_bEnabled &&
           (!includeParents || AllAncestors([](const KXWnd& window) { return window.IsWindowEnabled(false); }));
}

bool KXControlWnd::ShowWindowAdvanced(int command)
{
    const bool show = command == SW_SHOWNOACTIVATE || command == SW_SHOW;
    if ((!show && command != SW_HIDE) || show == m_bVisible)
        return true;

    // Only a visible control can ask for a redraw.
    if (!show)
        Redraw();
    m_bVisible = show;
    UpdateChildSystemWindowVisibility(show);
    const KXWndDeleteProbe probe(this);
    OnShowWindow(show, 0);
    if (probe.Survived())
        Redraw();
    return true;
}

void KXControlWnd::UpdateChildSystemWindowVisibility(bool show)
{
    for (int index = 0; index < GetControlCount(); ++index)
    {
        const KXWndPtr control = GetControlByIndex(index);
        if (!control)
            continue;
        if (control->GetObjectDerivedFrom("KXControlWnd"))
            static_cast<KXControlWnd*>(control.Get())->UpdateChildSystemWindowVisibility(show);
        else if (control->GetObjectDerivedFrom("KXBasicWnd") && !control->IsPopup())
            control->ShowWindow(show);
    }
}

bool KXControlWnd::ModifyStyle(unsigned remove, unsigned add, unsigned)
{
    m_nStyle = (m_nStyle & ~remove) | add;
    return true;
}

bool KXControlWnd::GetTabStop()
{
    return m_bTabStop && IsWindow() && IsWindowEnabled(false) && GetShouldDraw();
}

void KXControlWnd::Redraw(bool immediate, const KXRect* area, bool)
{
    if (!IsWindow() || !GetShouldDraw() || !m_wndParent)
        return;
    KXRect dirty = area ? GetClientRect().Intersected(*area) : GetClientRect();
    UpdateRedrawRectangle(dirty);
    if (dirty.IsEmpty())
        return;
    ClientToParent(&dirty);
    m_wndParent->Redraw(immediate, &dirty);
}

void KXControlWnd::UpdateWindow()
{
    if (m_wndParent)
        m_wndParent->UpdateWindow();
}

bool KXControlWnd::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    DrawSkinItems(buffer, rect, mouse);
    return true;
}

bool KXControlWnd::Animate(int durationMs, KXRect area)
{
    if (area.IsEmpty())
        area = GetClientRect();
    ClientToParent(&area);
    // The parent would take an empty area for all of itself.
    return m_wndParent && !area.IsEmpty() && m_wndParent->Animate(durationMs, area);
}

void KXControlWnd::StopAnimation()
{
    if (m_wndParent)
        m_wndParent->StopAnimation();
}

bool KXControlWnd::GetHasCapture() const
{
    return m_wndParent && m_wndParent->GetControlCapture() == this;
}

void KXControlWnd::SetCapture()
{
    if (m_wndParent)
        m_wndParent->SetControlCapture(this);
}

void KXControlWnd::ReleaseCapture()
{
    if (GetHasCapture())
        m_wndParent->SetControlCapture(nullptr);
}

void KXControlWnd::SetTimer(unsigned id, unsigned ms)
{
    if (m_wndParent)
        m_wndParent->SetControlTimer(this, id, ms);
}

bool KXControlWnd::KillTimer(unsigned id)
{
    return m_wndParent && m_wndParent->KillControlTimer(this, id);
}

void KXControlWnd::GetFont(KXFont& font)
{
    font.Set(m_font.Get(), /*owned=*/false);
}

void KXControlWnd::SetFont(IKXFont* font, bool redraw, bool owned)
{
    m_font.Set(font, owned);
    if (redraw)
        Redraw();
}

void KXControlWnd::SetFont(int sizePercent, int weightPercent, bool italic)
{
    if (IFontManager* fonts = GetFontManager())
        SetFont(fonts->GetFont(sizePercent, weightPercent, italic), /*redraw=*/false, /*owned=*/true);
}

void KXControlWnd::SetTooltip(const KXString& text)
{
    m_pTooltip->Set(text, nullptr);
}

void KXControlWnd::SetTooltipShowDelayMS(int ms)
{
    m_pTooltip->SetShowDelayMS(ms);
}

void KXControlWnd::SetTooltipShowPoint(KXPoint screenPoint)
{
    m_pTooltip->SetShowPoint(screenPoint);
}

void KXControlWnd::HideTooltip()
{
    m_pTooltip->Hide();
}

KXString KXControlWnd::OnGetTooltipText(KXPoint)
{
    return m_pTooltip->GetText();
}

void KXControlWnd::OnMouseMove(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    KXCoreWnd::OnMouseMove(point);
    if (!probe.Survived())
        return;
    const KXString text = OnGetTooltipText(point);
    m_pTooltip->Set(text, OnGetTooltipImage(point));
    m_pTooltip->RelayMouseMove(this);
}

void KXControlWnd::OnMouseLeave()
{
    m_pTooltip->RelayMouseLeave(this);
}
