#include "ui/window/KXBasicWnd.h"

#include "platform/Window.h"
#include "ui/window/KXMonitor.h"
#include "ui/window/KXWndPlacement.h"
#include "ui/window/mac/Bridge.h"

KXRect KXBasicWnd::GetWindowRect() const
{
    const NSWindow* native = GetHwnd();
    return native ? RectFromPlatform(native->GetFrame(), ECoordinateModes::Screen) : KXRect();
}

KXRect KXBasicWnd::GetClientRect() const
{
    return KXRect(KXBasicWnd::GetWindowRect().Size());
}

KXRect KXBasicWnd::GetParentRect() const
{
    KXRect rect = GetWindowRect();
    if (const KXWndPtr parent = GetParent())
        parent->ScreenToClient(&rect);
    return rect;
}

KXRect KXBasicWnd::CalculateClipRect() const
{
    KXRect clip = GetWindowRect();
    for (KXWndPtr above = GetParent(); above.IsWindow() && !above->IsSystem(); above = above->GetParent())
        clip.Intersect(above->GetWindowRect());
    return clip;
}

bool KXBasicWnd::SetWindowPos(KXRect rect, int flags, const KXWndPtr& insertAfter)
{
    if (!insertAfter)
        flags |= SWP_NOZORDER;
    return SetWindowPosInternal(insertAfter, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

bool KXBasicWnd::SetWindowPosInternal(const KXWndPtr&, int x, int y, int cx, int cy, unsigned flags)
{
    const KXWndDeleteProbe probe(this);
    if (flags & SWP_HIDEWINDOW)
        HideWindow();
    ApplyFrame({KXPoint(x, y), KXSize(cx, cy)}, flags);
    if (probe.GetDeleted())
        return true;

    if (NSWindow* container = flags & (SWP_KX_TOPMOST | SWP_KX_NOTOPMOST) ? GetContainer().GetHwnd() : nullptr)
        container->SetLevel(flags & SWP_KX_TOPMOST ? platform::WindowLevel::PopUpMenu : platform::WindowLevel::Normal);
    if (NSWindow* native = GetHwnd(); native && m_bFullScreen)
        native->SetFullScreen(true);
    const bool clipChanged = UpdateClipRect();
    if (flags & SWP_SHOWWINDOW)
        ShowWindowAdvanced(flags & SWP_NOACTIVATE ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (probe.GetDeleted())
        return true;
    if (clipChanged)
        Redraw();

    if (!GetMaximized())
        m_rcRestore = IsPopup() ? GetWindowRect() : GetParentRect();
    ++m_nPositionCount;
    return true;
}

// A new size is laid out within this call.
void KXBasicWnd::ApplyFrame(KXRect rect, unsigned flags)
{
    if (!(flags & SWP_NOSIZE))
        m_bFullScreen = flags & SWP_KX_FULLSCREEN;
    NSWindow* native = GetHwnd();
    if (!native)
        return;
    if (!m_bFullScreen)
        native->SetFullScreen(false);

    rect.Offset(GetHostToParentOffset());
    if (const KXWndPtr host = GetHost(/*includeSelf=*/false); host.IsWindow())
        host->ClientToScreen(&rect);
    const KXRect current = GetWindowRect();
    const KXRect wanted((flags & SWP_NOMOVE ? current : rect).TopLeft(), (flags & SWP_NOSIZE ? current : rect).Size());
    native->SetFrame(RectToPlatform(wanted, ECoordinateModes::Screen));
}

// True when it changed.
bool KXBasicWnd::UpdateClipRect()
{
    NSWindow* native = GetHwnd();
    if (!native || !GetHost(/*includeSelf=*/false).IsWindow())
        return false;

    const KXRect rect = GetWindowRect(), visible = CalculateClipRect();
    KXRect clip = kNotClipped;
    if (!rect.IsEmpty() && visible != rect)
    {
        clip = visible.IsEmpty() ? KXRect() : visible;
        if (!clip.IsEmpty())
            ScreenToClient(&clip);
    }
    if (clip == m_rcClip)
        return false;
    m_rcClip = clip;
    native->SetShape(GetIsClipped() ? std::optional(RectToPlatform(clip, ECoordinateModes::Window)) : std::nullopt);
    return true;
}

bool KXBasicWnd::GetWindowPlacement(WINDOWPLACEMENT* placement)
{
    return KXWndPlacement::Get(this, placement);
}

bool KXBasicWnd::SetWindowPlacement(WINDOWPLACEMENT* placement)
{
    const KXWndDeleteProbe probe(this);
    const bool done = KXWndPlacement::Set(this, placement);
    if (done && !probe.GetDeleted())
        m_bVisible = placement->showCmd != SW_HIDE;
    return done;
}

void KXBasicWnd::OnSizeSystem(unsigned type, int width, int height)
{
    if (type == SIZE_RESTORED && KXSize(width, height) == m_sizeLastSystem)
        return;
    m_sizeLastSystem = {width, height};
    const KXWndDeleteProbe probe(this);
    OnSize(type, width, height);
    if (!probe.GetDeleted())
        Layout();
}

KXRect KXBasicWnd::GetMaximizeRect() const
{
    KXMonitor monitor;
    return monitor.SetMonitorFromRect(GetWindowRect()) ? monitor.GetMonitorRect(/*workArea=*/true) : KXRect();
}

bool KXBasicWnd::GetIsTitled() const
{
    const NSWindow* native = GetHwnd();
    return native && (native->GetStyleMask() & platform::kTitled);
}

bool KXBasicWnd::GetMaximized() const
{
    if (GetIsTitled())
        return GetHwnd()->IsZoomed();
    const KXRect rect = GetWindowRect();
    return !rect.IsEmpty() && rect == GetMaximizeRect();
}

bool KXBasicWnd::GetMinimized() const
{
    const NSWindow* native = GetHwnd();
    return native && native->IsMiniaturized();
}

bool KXBasicWnd::Maximize()
{
    if (GetMaximized())
        return true;
    if (GetIsTitled())
    {
        GetHwnd()->SetZoomed(true);
        return true;
    }
    KXRect rect = GetMaximizeRect();
    if (rect.IsEmpty())
        return false;
    const KXWndPtr parent = IsChild() ? GetParent() : KXWndPtr();
    m_rcRestore = parent ? GetParentRect() : GetWindowRect();
    if (parent)
        parent->ScreenToClient(&rect);
    return SetWindowPos(rect, 0);
}

bool KXBasicWnd::Restore()
{
    if (!GetMaximized())
        return true;
    if (GetIsTitled())
    {
        GetHwnd()->SetZoomed(false);
        return true;
    }
    return !m_rcRestore.IsEmpty() && SetWindowPos(m_rcRestore, 0);
}
