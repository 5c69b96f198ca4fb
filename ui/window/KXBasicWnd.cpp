#include "ui/window/KXBasicWnd.h"

#include "core/app/KXProcess.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "ui/window/KXFont.h"
#include "ui/window/KXWndTools.h"
#include "ui/window/mac/Bridge.h"

KXBasicWnd::KXBasicWnd(NSWindow* native)
{
    if (!native)
        return;
    KXBasicWnd::SetHwnd(native);
    m_nWindowState = EWindowStates::Foreign;
}

KXBasicWnd::~KXBasicWnd()
{
    KillAllTimers();
}

void KXBasicWnd::SetHwnd(NSWindow* native)
{
    m_hWnd = native;
    m_nWindowNumber = native ? native->GetNumber() : NSWindow::kNoWindow;
    m_bVisible = native && native->IsVisible();
    m_bChild = native && native->GetParent();
    // A new native window has had no size reported, and has no shape.
    m_sizeLastSystem = {};
    m_rcClip = kNotClipped;
}

NSWindow* KXBasicWnd::GetHwnd() const
{
    return NSWindow::FromNumber(m_nWindowNumber);
}

KXString KXBasicWnd::GetSystemWindowClass() const
{
    KXString name;
    KXWndTools::StringFromWindowClass(name, GetHwnd());
    return name;
}

void KXBasicWnd::OnTerminate()
{
    KillAllTimers();
    KXCallbackWnd::OnTerminate();
}

bool KXBasicWnd::CloseWindow()
{
    NSWindow* native = GetHwnd();
    if (native)
        native->PerformClose();
    return native != nullptr;
}

bool KXBasicWnd::DestroyWindow()
{
    if (NSWindow* native = GetHwnd())
        native->Close();
    return true;
}

KXString KXBasicWnd::GetWindowText()
{
    KXString text;
    KXWndTools::StringFromWindowText(text, GetHwnd(), -1);
    return text;
}

void KXBasicWnd::SetWindowText(const wchar_t* text)
{
    if (NSWindow* native = GetHwnd())
        native->SetTitle(KXStringApple(text));
}

void KXBasicWnd::GetFont(KXFont& font)
{
    font.Release();
}

bool KXBasicWnd::IsWindowEnabled(bool includeParents) const
{
    const NSWindow* native = GetHwnd();
    // The enabled flag only keeps the mouse away (GetWindowEnabled): a window that the platform passes the mouse
    // through is the one that is not enabled.
    if (native && native->GetIgnoresMouseEvents())
        return false;
    const KXWndPtr parent = includeParents ? GetParent() : KXWndPtr();
    return !parent || parent->IsWindowEnabled(/*includeParents=*/true);
}

bool KXBasicWnd::GetTabStop()
{
    return IsWindow() && IsWindowEnabled(/*includeParents=*/false) &&
           IsWindowVisible(/*includeParents=*/false, /*checkArea=*/false) && (GetStyle() & WS_TABSTOP) &&
           !GetWindowRect().IsEmpty();
}

bool KXBasicWnd::ModifyStyle(unsigned remove, unsigned add, unsigned flags)
{
    if (remove & WS_CHILD)
        Detach();
    if (add & WS_CHILD)
        Reattach();
    if (remove & WS_VISIBLE)
        NotImplemented(L"KXBasicWnd::ModifyStyleInternal - No longer a visible window");
    if (add & WS_VISIBLE)
        NotImplemented(L"KXBasicWnd::ModifyStyleInternal - Making into a visible window");
    // The flags are those of a positioning that applies the change; raising the window is left to one that says so.
    if (flags != 0)
        SetWindowPosInternal({}, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool KXBasicWnd::ModifyStyleEx(unsigned remove, unsigned add, unsigned flags)
{
    return KXBasicWnd::ModifyStyle(remove, add, flags);
}

void KXBasicWnd::Detach()
{
    NotImplemented(L"KXBasicWnd::ModifyStyleInternal - Detaching window");
    NSWindow* native = GetHwnd();
    if (!native || m_wndDetachedParent)
        return;
    if (NSWindow* parent = native->GetParent())
    {
        m_wndDetachedParent = parent;
        native->SetParent(nullptr);
        native->SetOwner(parent);
    }
    m_nSavedStyleMask = native->GetStyleMask();
    native->SetModal(true);
    native->SetStyleMask(platform::kTitled | platform::kClosable | platform::kMiniaturizable | platform::kResizable);
    native->SetIgnoresMouseEvents(false);
    native->MakeKey();
}

void KXBasicWnd::Reattach()
{
    NSWindow* native = GetHwnd();
    NSWindow* parent = m_wndDetachedParent.GetHwnd();
    if (!native || !parent)
        return;
    m_wndDetachedParent.Delete();
    native->SetModal(false);
    native->SetParent(parent);
    native->SetStyleMask(m_nSavedStyleMask);
    NotImplemented(L"KXBasicWnd::ModifyStyleInternal - Making into a child window");
}

KXWndPtr KXBasicWnd::GetParent() const
{
    if (const NSWindow* native = m_wndParent ? nullptr : GetHwnd(); native && native->GetParent())
        m_wndParent = native->GetParent();
    return m_wndParent;
}

void KXBasicWnd::SetParent(const KXWndPtr& parent)
{
    // A copy, since the argument may be the very reference that is dropped here.
    const KXWndPtr wanted = parent;
    if (wanted == GetParent())
    {
        m_wndParent.Delete();
        if (wanted == GetParent())
            return;
    }
    const KXWndPtr host = GetHostFromWindow(wanted);
    m_wndParent = wanted;
    m_bChild = host.IsValid();
    if (NSWindow* native = GetHwnd())
        native->SetParent(host.GetHwnd());
    ShowWindow(m_bVisible);
}

bool KXBasicWnd::IsWindowChild(const KXWndPtr& other) const
{
    if (other.IsWindow())
        return KXWndTools::IsWindowChild(other, Self(), /*stopAtPopup=*/false);
    return other && KXCallbackWnd::IsWindowChild(other);
}

bool KXBasicWnd::GetHasHiddenControlAbove() const
{
    for (KXWndPtr above = GetParent(); above && above->GetObjectDerivedFrom("KXControlWnd"); above = above->GetParent())
    {
        if (!above->IsWindowVisible(/*includeParents=*/false, /*checkArea=*/false))
            return true;
    }
    return false;
}

bool KXBasicWnd::ShowWindowAdvanced(int command)
{
    m_bVisible = command != SW_HIDE && !GetHasHiddenControlAbove();
    const KXWndDeleteProbe probe(this);
    if (m_bVisible && command == SW_SHOWMAXIMIZED)
        Maximize();
    else if (m_bVisible && command == SW_RESTORE)
        Restore();
    if (probe.GetDeleted())
        return true;

    ShowWindowMac(m_bVisible);
    if (m_bVisible && !m_bFirstShown)
    {
        m_bFirstShown = true;
        OnFirstShow();
    }
    return true;
}

void KXBasicWnd::ShowWindowMac(bool show)
{
    if (NSWindow* native = GetHwnd())
        show ? native->OrderFront() : native->OrderOut();
}

void KXBasicWnd::BringToForeground(bool activate)
{
    NSWindow* native = GetHwnd();
    if (!native || !IsWindowVisible(/*includeParents=*/false, /*checkArea=*/false))
        return;

    const KXWndDeleteProbe probe(this);
    if (const KXWndPtr container = GetContainer(); container.IsWindow())
    {
        // Raising a hidden container would show it behind its object's back.
        if (container.GetHwnd()->IsVisible())
            container.GetHwnd()->OrderFront();
        container->Redraw();
    }
    if (!probe.Survived())
        return;
    native->MakeKey();
    if (activate)
        platform::Application::Activate();
    if (!GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/false) && probe.Survived())
        SetFocus();
}

void KXBasicWnd::Redraw(bool immediate, const KXRect* area, bool whole)
{
    NSWindow* native = GetHwnd();
    if (!native || !KXProcess::GetInMainThread())
        return;
    const KXRect rect = whole || !area || area->IsEmpty() ? GetClientRect() : *area;
    native->Invalidate(RectToPlatform(rect, ECoordinateModes::Window));
    if (immediate)
        native->DisplayIfNeeded();
}

void KXBasicWnd::UpdateWindow()
{
    if (NSWindow* native = GetHwnd())
        native->DisplayIfNeeded();
}

unsigned KXBasicWnd::GetExStyle() const
{
    NotImplemented(L"KXBasicWnd::GetExStyle");
    return 0;
}

int KXBasicWnd::SetWindowRgn(void*, bool)
{
    NotImplemented(L"KXBasicWnd::SetWindowRgn");
    return 0;
}

void KXBasicWnd::SetCapture()
{
    NotImplemented(L"KXBasicWnd::SetCapture");
}

bool KXBasicWnd::GetWantsSpecialKey(int)
{
    NotImplemented(L"KXBasicWnd::GetWantsSpecialKey");
    return false;
}

KXWndPtr KXBasicWnd::GetLastActivePopup() const
{
    NotImplemented(L"KXBasicWnd::GetLastActivePopup");
    return {};
}

KXWndPtr KXBasicWnd::GetDesktopWindow()
{
    NotImplemented(L"KXBasicWnd::GetDesktopWindow");
    return {};
}
