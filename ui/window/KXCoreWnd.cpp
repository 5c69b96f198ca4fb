#include "ui/window/KXCoreWnd.h"

#include "core/app/KXApp.h"
#include "core/app/KXProcess.h"
#include "ui/window/FocusService.h"
#include "ui/window/IKXDropHandler.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>
#include <tuple>

namespace
{
HINSTANCE GetApplicationInstance()
{
    return KXApp::s_pApp ? KXApp::s_pApp->GetInstanceHandle() : HINSTANCE{};
}

void Move(POINT* point, KXPoint by)
{
    *point = KXPoint(*point) + by;
}

void Move(RECT* rect, KXPoint by)
{
    *rect = KXRect(*rect).Moved(by);
}
} // namespace

KXWndPtr KXWnd::GetHostFromWindow(KXWndPtr window)
{
    while (window && !window.GetHwnd())
        window = window->GetParent();
    return window;
}

KXWndPtr KXWnd::GetFocus(bool onlyIfActive)
{
    KXWndPtr focus;
    if (IKXFocusService* service = GetFocusService())
        service->GetFocus(focus, onlyIfActive);
    return focus;
}

KXCoreWnd::KXCoreWnd() = default;

KXCoreWnd::~KXCoreWnd()
{
    const KXSingleLock lock(&KXUIGlobals::Get()->m_Lock);
    for (IKXWndDeleteProbe* probe : m_aryDeleteProbes)
        probe->DeleteProbe_SetDeleted(this);
    m_aryDeleteProbes.clear();
}

void KXCoreWnd::AddDeleteProbe(IKXWndDeleteProbe* probe)
{
    const KXSingleLock lock(&KXUIGlobals::Get()->m_Lock);
    m_aryDeleteProbes.push_back(probe);
}

void KXCoreWnd::RemoveDeleteProbe(IKXWndDeleteProbe* probe)
{
    const KXSingleLock lock(&KXUIGlobals::Get()->m_Lock);
    // Most probes stand on the stack, so the newest goes first.
    const auto found = std::find(m_aryDeleteProbes.rbegin(), m_aryDeleteProbes.rend(), probe);
    if (found != m_aryDeleteProbes.rend())
        m_aryDeleteProbes.erase(std::next(found).base());
}

// Handing over the handler already owned keeps it: releasing the old one first would delete the very handler that is
// then stored, and the next drop would use it.
void KXCoreWnd::SetDropHandler(IKXDropHandler* handler, bool owned)
{
    if (handler == m_pOwnedDropHandler.get())
        std::ignore = m_pOwnedDropHandler.release();
    m_pOwnedDropHandler.reset(owned ? handler : nullptr);
    m_pDropHandler = handler;
}

bool KXCoreWnd::IsWindowClass(const char* name, bool includeParents) const
{
    if (!name || !*name)
        return false;
    const auto isOther = [name](const KXWnd& window) { return !window.IsWindowClass(name, false); };
    return GetObjectDerivedFrom(name) || (includeParents && !AllAncestors(isOther));
}

bool KXCoreWnd::GetInCurrentThread() const
{
    return GetThreadId() == KXProcess::GetCurrentThread();
}

bool KXCoreWnd::GetInCurrentProcess() const
{
    return GetProcessId() == KXProcess::GetCurrentProcessId();
}

bool KXCoreWnd::GetInCurrentInstance() const
{
    return m_hInstance == GetApplicationInstance();
}

bool KXCoreWnd::GetWindowInitialized(bool includeParents) const
{
    if (GetWindowSubclassedExisting())
        return IsWindow();
    if (m_nWindowState != EWindowStates::Initialized)
        return false;
    if (!includeParents)
        return true;
    for (KXWndPtr parent = GetParent(); parent; parent = parent->GetParent())
    {
        if (!parent->IsSystem() && !parent->GetWindowInitialized(false))
            return false;
        if (parent->IsPopup())
            break;
    }
    return true;
}

bool KXCoreWnd::GetWindowTerminated(bool includeTerminating) const
{
    return m_nWindowState == EWindowStates::Terminated ||
           (includeTerminating && m_nWindowState == EWindowStates::Terminating);
}

void KXCoreWnd::OnInitialize()
{
    m_hInstance = GetApplicationInstance();
}

void KXCoreWnd::OnTerminate()
{
    KillTimer(TIMER_MOUSE_LEAVE);
    m_hInstance = {};
}

bool KXCoreWnd::IsWindowVisible(bool includeParents, bool checkArea) const
{
    if (!m_bVisible)
        return false;
    if (includeParents && !AllAncestors([](const KXWnd& window) { return window.IsWindowVisible(false, false); }))
        return false;
    if (!checkArea)
        return true;
    const KXWndPtr container = GetContainer();
    return !(container && container->GetMinimized()) && !GetClientRect().IsEmpty();
}

bool KXCoreWnd::IsWindowInteractive(EInteractiveModes mode, bool includeParents) const
{
    if (mode == EInteractiveModes::Any)
        return true;
    if (!IsWindowEnabled(false) || !IsWindowVisible(false, false))
        return false;
    return !includeParents ||
           AllAncestors([mode](const KXWnd& window) { return window.IsWindowInteractive(mode, false); });
}

bool KXCoreWnd::GetShouldDraw() const
{
    return IsWindowVisible(false, false) && !GetClientRect().IsEmpty();
}

KXRect KXCoreWnd::GetHostRect() const
{
    return GetParentRect().Moved(GetHostToParentOffset());
}

KXPoint KXCoreWnd::GetClientToScreenOffset() const
{
    return GetWindowRect().TopLeft();
}

KXPoint KXCoreWnd::GetHostToParentOffset() const
{
    KXPoint offset;
    const KXWndPtr host = GetHost(/*includeSelf=*/false);
    if (!host)
        return offset;
    for (KXWndPtr window = GetParent(); window && window != host; window = window->GetParent())
        offset += window->GetParentRect().TopLeft();
    return offset;
}

void KXCoreWnd::ClientToScreen(POINT* point) const
{
    Move(point, GetClientToScreenOffset());
}

void KXCoreWnd::ClientToScreen(RECT* rect) const
{
    Move(rect, GetClientToScreenOffset());
}

void KXCoreWnd::ScreenToClient(POINT* point) const
{
    Move(point, -GetClientToScreenOffset());
}

void KXCoreWnd::ScreenToClient(RECT* rect) const
{
    Move(rect, -GetClientToScreenOffset());
}

void KXCoreWnd::ClientToParent(POINT* point) const
{
    Move(point, GetParentRect().TopLeft());
}

void KXCoreWnd::ClientToParent(RECT* rect) const
{
    Move(rect, GetParentRect().TopLeft());
}

void KXCoreWnd::ParentToClient(POINT* point) const
{
    Move(point, -GetParentRect().TopLeft());
}

void KXCoreWnd::ParentToClient(RECT* rect) const
{
    Move(rect, -GetParentRect().TopLeft());
}

KXPoint KXCoreWnd::GetParentFromClient(KXPoint point) const
{
    ClientToParent(&point);
    return point;
}

KXPoint KXCoreWnd::GetClientFromParent(KXPoint point) const
{
    ParentToClient(&point);
    return point;
}

bool KXCoreWnd::GetPtInItem(KXPoint point, EInteractiveModes mode)
{
    return GetClientRect().Contains(point) && IsWindowInteractive(mode, false);
}

bool KXCoreWnd::GetParentPtInItem(KXPoint parentPoint, EInteractiveModes mode)
{
    return GetPtInItem(GetClientFromParent(parentPoint), mode);
}

KXWndPtr KXCoreWnd::GetHost(bool includeSelf) const
{
    if (IsPopup())
        return includeSelf ? Self() : KXWndPtr();
    return GetHostFromWindow(includeSelf ? Self() : GetParent());
}

bool KXCoreWnd::IsParentHost() const
{
    return GetParent() == GetHost(/*includeSelf=*/false);
}

KXWndPtr KXCoreWnd::GetContainer() const
{
    for (KXWndPtr window = Self(); window.IsWindow(); window = window->GetParent())
    {
        if (window->IsPopup())
            return window;
    }
    return {};
}

void KXCoreWnd::SetFocus()
{
    if (IKXFocusService* service = GetFocusService())
        service->SetFocus(this);
}

bool KXCoreWnd::GetHasFocus(bool orDescendant, bool onlyIfActive) const
{
    IKXFocusService* service = GetFocusService();
    return service && service->GetHasFocus(Self(), orDescendant, onlyIfActive);
}

bool KXCoreWnd::GetInFocusedApplication() const
{
    return KXWndTools::IsWindowInFocusedApplication(Self());
}
