#include "ui/window/KXSystemWnd.h"

#include "core/app/KXProcess.h"
#include "core/services/IKXTools.h"
#include "ui/window/mac/Bridge.h"
#include "ui/window/mac/KXNSWindow.h"

namespace
{

uint32_t GetStyleMask(unsigned exStyle, unsigned style)
{
    if (style & WS_CHILD)
        return platform::kBorderless;
    uint32_t mask = style & WS_MINIMIZEBOX ? platform::kMiniaturizable : platform::kBorderless;
    if ((exStyle & WS_EX_TOOLWINDOW) || !(style & WS_CAPTION))
        return mask;
    if (style & WS_THICKFRAME)
        mask |= platform::kResizable;
    return mask | platform::kTitled | platform::kClosable;
}

} // namespace

KXSystemWnd::KXSystemWnd() = default;

KXSystemWnd::~KXSystemWnd()
{
    KXSystemWnd::DestroyWindow();
}

bool KXSystemWnd::CreateEx(unsigned exStyle, const wchar_t*, const wchar_t* windowName, unsigned style, KXRect rect,
                           const KXWndPtr& parent, unsigned, void*, bool, bool, bool)
{
    if (m_hWnd)
        return false;
    auto native =
        std::make_unique<KXNSWindow>(RectToPlatform(rect, ECoordinateModes::Screen), GetStyleMask(exStyle, style),
                                     /*activates=*/!(exStyle & WS_EX_NOACTIVATE));
    if (!native->IsOpen())
        return false;

    if (parent.IsWindow())
        m_wndParent = parent;
    m_nThreadId = KXProcess::GetCurrentThread();
    m_nProcessId = KXProcess::GetCurrentProcessId();
    m_nWindowState = EWindowStates::None;
    m_pNativeWindow = std::move(native);
    SetHwnd(m_pNativeWindow.get());
    m_bChild = style & WS_CHILD;

    NSWindow* host = GetHostFromWindow(parent).GetHwnd();
    m_bChild ? m_pNativeWindow->SetParent(host) : m_pNativeWindow->SetOwner(host);
    if (windowName && *windowName)
        SetWindowText(windowName);
    m_pNativeWindow->Initialize(*this);

    const KXWndDeleteProbe probe(this);
    if (!RunInitialize())
        return false;
    if (!IsWindow())
    {
        // OnInitialize destroyed the window, too early for that to terminate it.
        RunTerminate();
        return false;
    }
    if (exStyle & WS_EX_TRANSPARENT)
        m_pNativeWindow->SetIgnoresMouseEvents(true);
    if (style & WS_VISIBLE)
        ShowWindow(true);
    if (probe.Survived())
        Layout();
    return probe.Survived();
}

bool KXSystemWnd::RunInitialize()
{
    const KXWndDeleteProbe probe(this);
    m_nWindowState = EWindowStates::Initializing;
    OnInitialize();
    if (probe.GetDeleted())
        return false;
    m_nWindowState = EWindowStates::Initialized;
    return true;
}

bool KXSystemWnd::RunTerminate()
{
    const KXWndDeleteProbe probe(this);
    m_nWindowState = EWindowStates::Terminating;
    OnTerminate();
    if (probe.GetDeleted())
        return false;
    m_nWindowState = EWindowStates::Terminated;
    return true;
}

bool KXSystemWnd::DestroyWindow()
{
    if (GetWindowInitialized(/*includeParents=*/false) && !RunTerminate())
        return true;
    if (!m_hWnd)
        return false;

    if (m_pNativeWindow)
        m_pNativeWindow->Terminate();
    if (IKXTools* tools = GetKXTools(/*load=*/false))
        std::erase(tools->GetNativeWindows(), m_hWnd);
    KXBasicWnd::DestroyWindow();
    SetHwnd(nullptr);
    m_pNativeWindow.reset();
    OnPostDestroy();
    return true;
}

bool KXSystemWnd::OnCreate(CREATESTRUCTW*)
{
    RunInitialize();
    return true;
}

void KXSystemWnd::OnDestroy()
{
    if (GetWindowInitialized(/*includeParents=*/false) && !GetWindowSubclassedExisting() && !RunTerminate())
        return;
    DefaultEventHandler();
}

bool KXSystemWnd::SetWindowPos(KXRect rect, int flags, const KXWndPtr& insertAfter)
{
    const KXWndDeleteProbe probe(this);
    const int layoutCount = GetLayoutCount();
    const bool result = KXBasicWnd::SetWindowPos(rect, flags, insertAfter);
    if (!probe.GetDeleted() && m_bForceLayoutOnPositioning && GetLayoutCount() == layoutCount)
        Layout();
    return result;
}

bool KXSystemWnd::OnSetCursor(const KXWndPtr&, unsigned, unsigned)
{
    return OnGetCursor(KXMousePoint(this)) != kNoCursor;
}

KXPoint KXSystemWnd::GetEventPoint(const platform::Event& event) const
{
    return PointFromPlatform(event.location, ECoordinateModes::Window);
}

void KXSystemWnd::OnChangeCbChain(const KXWndPtr& removed, const KXWndPtr& after)
{
    DefaultEventHandler();
    if (m_wndNextClipboardViewer == removed)
        m_wndNextClipboardViewer = after;
    else if (m_wndNextClipboardViewer)
        m_wndNextClipboardViewer->SendMessage(WM_CHANGECBCHAIN, reinterpret_cast<long long>(removed.GetHwnd()),
                                              reinterpret_cast<long long>(after.GetHwnd()), 1);
}
