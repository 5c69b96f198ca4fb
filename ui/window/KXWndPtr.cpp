#include "ui/window/KXWndPtr.h"

#include "ui/window/KXBasicWnd.h"
#include "ui/window/KXWndTools.h"
#include "ui/window/mac/Bridge.h"

namespace
{
bool IsWrapper(const KXWnd& window)
{
    return window.GetWindowState() == KXWnd::EWindowStates::Foreign;
}

KXWnd* FindRegisteredWindow(NSWindow* native, bool flag)
{
    IKXWindowRegistry* registry = native ? GetWindowRegistry() : nullptr;
    return registry ? registry->GetWindow(native, flag) : nullptr;
}
} // namespace

KXWndDeleteProbe::KXWndDeleteProbe(KXWnd* window) : m_pWindow(window)
{
    if (m_pWindow)
        m_pWindow->AddDeleteProbe(this);
}

KXWndDeleteProbe::~KXWndDeleteProbe()
{
    if (m_pWindow && !m_bDeleted)
        m_pWindow->RemoveDeleteProbe(this);
}

bool KXWndDeleteProbe::Survived() const
{
    return m_pWindow && !m_bDeleted && m_pWindow->IsWindow();
}

void KXWndPtr::Assign(KXWnd* window)
{
    if (window == m_pWindow)
        return;
    if (window && IsWrapper(*window))
    {
        Wrap(window->GetHwnd());
        return;
    }
    Delete();
    m_pWindow = window;
    if (m_pWindow)
        m_pWindow->AddDeleteProbe(this);
}

// A null window empties even a reference to a windowless control, which has no native window either.
void KXWndPtr::Assign(NSWindow* native, bool flag)
{
    if (native && native == GetHwnd())
        return;
    KXWnd* registered = FindRegisteredWindow(native, flag);
    if (registered && !IsWrapper(*registered))
        Assign(registered);
    else
        Wrap(native);
}

void KXWndPtr::Assign(const KXWndPtr& other)
{
    // Even a wrapper whose window has closed stays as it is.
    if (&other == this)
        return;
    if (other.m_bOwnsWrapper)
        Assign(other.GetHwnd(), false);
    else
        Assign(other.m_pWindow);
}

void KXWndPtr::Wrap(NSWindow* native)
{
    Delete();
    if (!native)
        return;
    m_pWindow = new KXBasicWnd(native);
    m_bOwnsWrapper = true;
}

void KXWndPtr::Delete()
{
    if (m_bOwnsWrapper)
        delete m_pWindow;
    else if (m_pWindow)
        m_pWindow->RemoveDeleteProbe(this);
    m_pWindow = nullptr;
    m_bOwnsWrapper = false;
}

bool KXWndPtr::IsWindow() const
{
    return m_pWindow && m_pWindow->IsWindow();
}

NSWindow* KXWndPtr::GetHwnd() const
{
    return m_pWindow ? m_pWindow->GetHwnd() : nullptr;
}

bool KXWndPtr::operator==(const KXWndPtr& other) const
{
    // Either side may be the wrapper, and the answer is the same both ways. A wrapper whose window has closed has no
    // handle, which does not make it every windowless control.
    if ((m_bOwnsWrapper || other.m_bOwnsWrapper) && IsWindow() == other.IsWindow())
        return GetHwnd() == other.GetHwnd();
    return m_pWindow == other.m_pWindow;
}

KXWindowRect::KXWindowRect(const KXWndPtr& window) : KXRect(window ? window->GetWindowRect() : KXRect()) {}

KXClientRect::KXClientRect(const KXWndPtr& window) : KXRect(window ? window->GetClientRect() : KXRect()) {}

KXMousePoint::KXMousePoint(const KXWndPtr& window)
{
    KXWndTools::PointFromMouseCursor(*this);
    if (window)
        window->ScreenToClient(this);
}
