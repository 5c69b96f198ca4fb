/*
 * Passes mouse and keyboard input on to the hosted controls and moves the focus with the Tab key.
 * Mouse events go to the capture holder or else the control under the point, in that control's
 * coordinates; keys go to the focused child. After the control has had most kinds of input, the
 * window handles it too, provided the control's handler has not destroyed the window, which a
 * probe detects. Tab order is gathered depth first through nested composites, and the outermost
 * navigating one acts for them.
 */
#include "ui/window/KXCompositeWnd.h"

#include "ui/window/FocusService.h"
#include "ui/window/KXControlWnd.h"
#include "ui/window/KXKeyboard.h"

#include <algorithm>

namespace
{
constexpr KXPoint kFromKeyboard(-1, -1);

int FindFocusedStop(const std::vector<KXWndPtr>& stops, const KXWndPtr& focus)
{
    // The focus may sit on a window inside a stop that is not itself listed. The second search
    // then finds the stop that contains it, and -1 means that the focus is outside all of them.
    auto stop = std::find(stops.begin(), stops.end(), focus);
    if (stop == stops.end())
    {
        const auto holdsFocus = [](const KXWndPtr& candidate) {
            return candidate->GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/true);
        };
        stop = std::find_if(stops.begin(), stops.end(), holdsFocus);
    }
    return stop == stops.end() ? -1 : static_cast<int>(stop - stops.begin());
}
} // namespace

template <class Forward>
bool KXCompositeWnd::RouteToControl(KXPoint point, EInteractiveModes mode, Forward forward)
{
    // The search stays on this level because a control that is itself a composite routes further
    // in its own handler.
    KXControlWnd* control = GetControl(point, mode, /*useCapture=*/true, /*recursive=*/false);
    // True means that the window is still there, not that a control was found, so the callers go
    // on with their own handling.
    if (!control)
        return true;
    // The probe must exist before the handler runs. Afterwards neither the control nor a member
    // may be touched until it has been asked.
    const KXWndDeleteProbe probe(this);
    forward(*control, control->GetClientFromParent(point));
    return probe.Survived();
}

bool KXCompositeWnd::RouteButton(KXPoint point, void (KXWndEvents::*handler)(KXPoint))
{
    return RouteToControl(point, EInteractiveModes::Click,
                          [handler](KXWndEvents& to, KXPoint at) { (to.*handler)(at); });
}

void KXCompositeWnd::OnMouseMoveInternal(KXPoint point)
{
    // The base handler runs after the control's and gets the point in this window's coordinates.
    if (RouteToControl(point, EInteractiveModes::Hover, [](KXWnd& to, KXPoint at) { to.OnMouseMoveInternal(at); }))
        KXCoreWnd::OnMouseMoveInternal(point);
}

void KXCompositeWnd::OnLButtonDown(KXPoint point)
{
    if (RouteButton(point, &KXWndEvents::OnLButtonDown))
        KXCoreWnd::OnLButtonDown(point);
}

void KXCompositeWnd::OnLButtonUp(KXPoint point)
{
    if (RouteButton(point, &KXWndEvents::OnLButtonUp))
        KXCoreWnd::OnLButtonUp(point);
}

void KXCompositeWnd::OnMButtonDown(KXPoint point)
{
    if (RouteButton(point, &KXWndEvents::OnMButtonDown))
        KXCoreWnd::OnMButtonDown(point);
}

void KXCompositeWnd::OnMButtonUp(KXPoint point)
{
    if (RouteButton(point, &KXWndEvents::OnMButtonUp))
        KXCoreWnd::OnMButtonUp(point);
}

void KXCompositeWnd::OnRButtonDown(KXPoint point)
{
    if (RouteButton(point, &KXWndEvents::OnRButtonDown))
        KXCoreWnd::OnRButtonDown(point);
}

void KXCompositeWnd::OnRButtonUp(KXPoint point)
{
    if (RouteButton(point, &KXWndEvents::OnRButtonUp))
        KXCoreWnd::OnRButtonUp(point);
}

void KXCompositeWnd::OnXButtonDown(KXPoint point, int button)
{
    if (RouteToControl(point, EInteractiveModes::Click, [=](KXWnd& to, KXPoint at) { to.OnXButtonDown(at, button); }))
        DefaultEventHandler();
}

void KXCompositeWnd::OnXButtonUp(KXPoint point, int button)
{
    if (RouteToControl(point, EInteractiveModes::Click, [=](KXWnd& to, KXPoint at) { to.OnXButtonUp(at, button); }))
        DefaultEventHandler();
}

void KXCompositeWnd::OnMouseWheel(short delta, KXPoint point)
{
    if (RouteToControl(point, EInteractiveModes::Click, [=](KXWnd& to, KXPoint at) { to.OnMouseWheel(delta, at); }))
        DefaultEventHandler();
}

void KXCompositeWnd::OnMouseHWheel(short delta, KXPoint point)
{
    if (RouteToControl(point, EInteractiveModes::Click, [=](KXWnd& to, KXPoint at) { to.OnMouseHWheel(delta, at); }))
        DefaultEventHandler();
}

void KXCompositeWnd::OnStartClickSequence(KXPoint point, EMouseButtons button)
{
    // A click on a control is not also a click on its host.
    if (!GetControl(point, EInteractiveModes::Click, /*useCapture=*/true, /*recursive=*/false))
        KXCoreWnd::OnStartClickSequence(point, button);
}

int KXCompositeWnd::OnGetCursor(KXPoint point)
{
    KXControlWnd* control = GetControl(point, EInteractiveModes::Hover, /*useCapture=*/true, /*recursive=*/false);
    // Without a control under the point this window names no cursor of its own.
    return control ? control->OnGetCursor(control->GetClientFromParent(point)) : kNoCursor;
}

bool KXCompositeWnd::OnContextMenu(const KXWndPtr& window, KXPoint screenPoint)
{
    KXPoint point = screenPoint;
    ScreenToClient(&point);
    // The keyboard mark is looked for in the unconverted point, since converting shifts it: in a
    // window at (100, 100), (-1, -1) would become (-101, -101). The target also gets the screen
    // point, so that it can convert for itself.
    KXWnd* target = screenPoint == kFromKeyboard
                        ? GetFocusedControl()
                        : GetControl(point, EInteractiveModes::Click, /*useCapture=*/true, /*recursive=*/false);
    return target && target->OnContextMenu(window, screenPoint);
}

KXWnd* KXCompositeWnd::GetFocusedControl() const
{
    IKXFocusService* service = GetFocusService();
    // Without a focus service no control counts as focused, and keys go to the default handler
    // alone.
    return service ? service->GetFocusedChild(Self()) : nullptr;
}

void KXCompositeWnd::RouteKey(void (KXWndEvents::*handler)(unsigned, unsigned, unsigned), unsigned key, unsigned repeat,
                              unsigned flags)
{
    if (KXWndEvents* focused = GetFocusedControl())
    {
        const KXWndDeleteProbe probe(this);
        (focused->*handler)(key, repeat, flags);
        if (!probe.Survived())
            return;
    }
    DefaultEventHandler();
}

void KXCompositeWnd::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (key == kKeyTab && m_bTabNavigation)
    {
        const KXWndDeleteProbe probe(this);
        // Setting the focus can run code that destroys this window, hence the probe. The key goes
        // on to RouteKey even after a move, and that looks up the focus again, so the newly
        // focused control receives the Tab. If it is a composite, its own TabNavigate declines
        // because this window navigates for it.
        TabNavigate(kKeyTab, /*backwards=*/KXKeyboard::GetKeyPressed(kKeyShift));
        if (!probe.Survived())
            return;
    }
    RouteKey(&KXWndEvents::OnKeyDown, key, repeat, flags);
}

void KXCompositeWnd::OnKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    RouteKey(&KXWndEvents::OnKeyUp, key, repeat, flags);
}

void KXCompositeWnd::OnChar(unsigned character, unsigned repeat, unsigned flags)
{
    RouteKey(&KXWndEvents::OnChar, character, repeat, flags);
}

bool KXCompositeWnd::TabNavigate(int key, bool backwards)
{
    // The outermost window that navigates does so for all within it.
    const KXWndPtr parent = GetParent();
    const KXCompositeWnd* outer = AsComposite(parent);
    if ((GetStyle() & WS_CHILD) && outer && outer->m_bTabNavigation)
        return false;

    const KXWndPtr focus = GetFocus(/*onlyIfActive=*/true);
    // A focused control can claim the key for itself, and then the focus stays put.
    if (!focus.IsWindow() || focus->GetWantsSpecialKey(key))
        return false;

    std::vector<KXWndPtr> stops;
    GetTabStops(stops);
    if (stops.empty())
        return false;

    const int count = static_cast<int>(stops.size());
    const int current = FindFocusedStop(stops, focus);
    // The backwards flag counts for Tab alone. The left arrow key goes back by itself, and other
    // keys go forward.
    const bool back = key == kKeyLeft || (key == kKeyTab && backwards);
    // Both directions wrap. With 4 stops, forward from 3 gives 4 % 4 = 0, and back from 0 gives 4
    // - 1 = 3. With no current stop (-1), forward gives 0 and back gives 3.
    const int next = back ? (current > 0 ? current : count) - 1 : (current + 1) % count;
    // This is the case of a single stop that has the focus already.
    if (next == current)
        return false;
    stops[next]->SetFocus();
    return true;
}

void KXCompositeWnd::GetTabOrder(std::vector<CControl>& controls) const
{
    // A copy is sorted, since the order of m_aryControls is the z-order and must not change. The
    // stable sort keeps equal tab numbers in list order.
    controls = m_aryControls;
    std::stable_sort(controls.begin(), controls.end(),
                     [](const CControl& a, const CControl& b) { return a.m_nTabOrder < b.m_nTabOrder; });
}

void KXCompositeWnd::GetTabStops(std::vector<KXWndPtr>& stops) const
{
    std::vector<CControl> controls;
    GetTabOrder(controls);
    for (const CControl& record : controls)
    {
        const KXWndPtr& control = record.m_wndControl;
        // Skipping a disabled or hidden control also skips everything inside it.
        if (!control || !control->IsWindowEnabled(false) || !control->IsWindowVisible(false, false))
            continue;
        // A control comes before the stops within it, and one that is no stop itself can still
        // contribute those.
        if (control->GetTabStop())
            stops.push_back(control);
        if (const KXCompositeWnd* composite = AsComposite(control))
            composite->GetTabStops(stops);
    }
}
