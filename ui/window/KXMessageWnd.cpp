#include "ui/window/KXMessageWnd.h"

#include "ui/window/mac/Bridge.h"

KXMessageWnd::~KXMessageWnd()
{
    KXMessageWnd::SetHwnd(nullptr);
}

void KXMessageWnd::SetHwnd(NSWindow* native)
{
    if (native == m_hWnd)
        return;
    IKXWindowRegistry* registry = GetWindowRegistry();
    if (registry && m_hWnd)
        registry->Unregister(m_hWnd);
    KXBasicWnd::SetHwnd(native);
    if (registry && native)
        registry->Register(native, this);
}

long long KXMessageWnd::OnWindowProc(unsigned message, long long wParam, long long lParam)
{
    return WindowProc(message, wParam, lParam);
}

long long KXMessageWnd::WindowProc(unsigned message, long long wParam, long long lParam)
{
    if (long result = 0; FireCallbackMessage(message, wParam, lParam, result))
        return result;
    return message == WM_KX_GET_WINDOW_OBJECT ? reinterpret_cast<long long>(this) : 0;
}

bool KXMessageWnd::SubclassExisting(NSWindow* native)
{
    SetHwnd(native);
    if (!Subclass())
        return false;
    m_nWindowState = EWindowStates::SubclassedExisting;
    return true;
}
