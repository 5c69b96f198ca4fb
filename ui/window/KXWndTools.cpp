/*
 * Finds windows by number, class or screen point, tests how they are related, runs nested message
 * loops and reads keys out of events. A lookup by point goes from the native window number through
 * the registry to a toolkit window and then down into its controls; WindowFromPoint and the hover
 * test share that path. RunModalLoop pumps messages while a scope object keeps the native window
 * modal. Nothing is remembered between calls: the registry and the pump are fetched anew each
 * time.
 */
#include "ui/window/KXWndTools.h"

#include "core/app/KXApp.h"
#include "core/app/KXProcess.h"
#include "platform/Application.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"
#include "ui/window/KXControlWnd.h"
#include "ui/window/mac/Bridge.h"
#include "ui/window/mac/KXMsg.h"

#include <cerrno>
#include <cwctype>

namespace
{

KXWndPtr WindowFromNumber(int number)
{
    IKXWindowRegistry* registry = GetWindowRegistry();
    return registry ? registry->GetWindowFromNumber(number) : nullptr;
}

int GetWindowNumberAt(KXPoint screenPoint)
{
    return NSWindow::GetNumberAtPoint(PointToPlatform(screenPoint, ECoordinateModes::Screen));
}

// The point is a copy, so turning it into client coordinates leaves the caller's screen point as
// it was. The class test guards the cast: only a KXCompositeWnd is searched for controls, and any
// other window is the answer itself.
KXWndPtr GetInnermostWindow(int number, KXPoint screenPoint)
{
    const KXWndPtr window = WindowFromNumber(number);
    if (!window || !window->GetObjectDerivedFrom("KXCompositeWnd"))
        return window;
    window->ScreenToClient(&screenPoint);
    KXWnd* control =
        static_cast<KXCompositeWnd*>(window.Get())
            ->GetControl(screenPoint, KXWnd::EInteractiveModes::Lookup, /*useCapture=*/false, /*recursive=*/true);
    return control ? control : window;
}

// A child of the window counts as the window itself. So does a tooltip on top of it, or hover
// effects would end as soon as the tooltip appeared under the pointer.
bool IsExposedAt(const KXWndPtr& window, KXPoint screenPoint)
{
    const int number = GetWindowNumberAt(screenPoint);
    // With no native window there, the window's own rectangle decides. A native window without a
    // toolkit object takes the other path and gives false.
    if (number == NSWindow::kNoWindow)
        return window->GetWindowRect().Contains(screenPoint);
    const KXWndPtr under = GetInnermostWindow(number, screenPoint);
    return under && (window->IsWindowChild(under) || under->IsWindowClass("KXTooltipWnd", /*includeParents=*/false));
}

// Tells the window manager, which keeps the window in front of its owner and gives it the keyboard in its place.
class ModalScope
{
public:
    // A window that is already modal is left out, so an inner loop on it does not end the modal
    // state that an outer loop still relies on.
    explicit ModalScope(NSWindow* native)
        : m_nNumber(native && !native->IsModal() ? native->GetNumber() : NSWindow::kNoWindow)
    {
        SetModal(true);
    }
    ~ModalScope() { SetModal(false); }

private:
    void SetModal(bool modal) const
    {
        // Looked up again each time, since the window may have been closed while the loop ran.
        if (NSWindow* native = NSWindow::FromNumber(m_nNumber))
            native->SetModal(modal);
    }

    const int m_nNumber;
};

} // namespace

NSWindow* KXWndTools::FindWindow(const wchar_t*, const wchar_t*)
{
    NotImplemented(L"KXWndTools::FindWindow");
    return nullptr;
}

NSWindow* KXWndTools::WindowExists(const wchar_t* className, const wchar_t*, WINDOWEXISTS_TYPES, KXWndPtr, int,
                                   const wchar_t* ownerName)
{
    // Only this process has registered windows.
    if (KXString(std::string_view(program_invocation_short_name)) != ownerName)
        return nullptr;

    NSWindow* found = nullptr;
    // The loop goes on after a match, so the last one in the list wins.
    for (const int number : NSWindow::GetVisibleNumbers())
    {
        const KXWndPtr window = WindowFromNumber(number);
        // A null or empty class name fits every window that the registry knows.
        if (window && (!className || !*className || window->GetSystemWindowClass() == className))
            found = window.GetHwnd();
    }
    return found;
}

void KXWndTools::StringFromWindowClass(KXString& out, NSWindow*)
{
    out = L"-1";
}

void KXWndTools::StringFromWindowText(KXString& out, NSWindow*, int)
{
    out.Empty();
    NotImplemented(L"KXWndTools::StringFromWindowText");
}

bool KXWndTools::RunModalLoop(bool& stop, KXWndPtr window, int timeoutMs)
{
    const int64_t start = GetNanoCountEx();
    if (!KXApp::s_pApp)
        return true;

    // Noted before the loop, to tell a call without a window, which may run on, from one whose
    // window has gone.
    const bool hasWindow = window.IsValid();
    const ModalScope modal(window.GetHwnd());
    IKXMessagePump* pump = GetMessagePump();
    KXMsg message;
    while (!stop)
    {
        // Looked at before sleeping too: nothing might wake a loop whose window is gone from the start.
        const auto isGone = [&] { return hasWindow && !window.IsWindow(); };
        // Checked again after the pump, because handling the message may have destroyed the
        // window.
        if (isGone() || !pump || !pump->PumpMessage(message) || isGone())
            return false;
        // A negative timeout never ends the loop. The comparison is strict: with a timeout of 100,
        // a message finished after exactly 100 ms does not end it yet.
        if (timeoutMs >= 0 && (GetNanoCountEx() - start) / kNanosecondsPerMillisecond > timeoutMs)
            break;
    }
    return true;
}

void KXWndTools::PumpMessageLoop(KXWndPtr, unsigned int, unsigned int, bool*) {}

// Climbs from the child, comparing before it looks for a popup. With stopAtPopup, a button in a
// popup dialog is thus a child of the dialog, but not of the dialog's parent.
bool KXWndTools::IsWindowChild(KXWndPtr child, KXWndPtr parent, bool stopAtPopup)
{
    for (; parent && child.IsWindow(); child = child->GetParent())
    {
        if (child == parent)
            return true;
        if (stopAtPopup && child->IsPopup())
            break;
    }
    return false;
}

bool KXWndTools::IsWindowInFocusedApplication(KXWndPtr window)
{
    return window && window->GetProcessId() == KXProcess::GetCurrentProcessId() && platform::Application::IsActive();
}

KXWndPtr KXWndTools::WindowFromPoint(KXPoint screenPoint)
{
    return GetInnermostWindow(GetWindowNumberAt(screenPoint), screenPoint);
}

bool KXWndTools::GetWindowPerformMouseTracking(KXWndPtr window, tagPOINT screenPoint, bool ignoreApplicationFocus)
{
    if (!window.IsWindow())
        return false;
    KXPoint point = screenPoint;
    if (point == kAtMousePosition)
        PointFromMouseCursor(point);
    if (!IsExposedAt(window, point))
        return false;

    // Asked for even while the application is inactive; otherwise ignoreApplicationFocus could
    // have no effect.
    const KXWndPtr focus = KXWnd::GetFocus(/*onlyIfActive=*/false);
    const KXWndPtr container = focus ? focus->GetContainer() : KXWndPtr();
    if (!container || container != window->GetContainer())
        return false;
    if (!ignoreApplicationFocus && !IsWindowInFocusedApplication(window))
        return false;
    // While a menu has the focus, only windows from the focused one up to its nearest popup track
    // the mouse. With the focus elsewhere, any window in the same container does.
    return IsWindowChild(focus, window, /*stopAtPopup=*/true) ||
           !focus->IsWindowClass("KXMenuWnd", /*includeParents=*/true);
}

bool KXWndTools::GetMessageKey(const KXMsg* message, int& character, int& keyCode, bool keyUpToo, bool)
{
    // Set first, so that every early return leaves both outputs at kNoKey.
    character = keyCode = kNoKey;
    const NSEvent event = message ? message->GetEvent() : NSEvent();
    if (!event.IsKey() || (event.type == platform::EventType::KeyUp && !keyUpToo) || event.character == 0)
        return false;

    keyCode = event.keyCode == kKeyKeypadEnter ? kKeyReturn : event.keyCode;
    // Characters in the function range stand for keys that type nothing; such a key reports its
    // code alone. For example, the A key gives 'a', or 'A' with Caps Lock, but with Command held
    // only its code, and the result is true in all three cases.
    const bool typesNothing =
        event.character >= platform::kFirstFunctionCharacter && event.character <= platform::kLastFunctionCharacter;
    // Caps Lock raises any letter, not only those of one byte, which is all that toupper knows.
    if (!typesNothing && !(event.modifiers & platform::kModifierCommand))
        character = static_cast<int>(event.modifiers & platform::kModifierCapsLock ? std::towupper(event.character)
                                                                                   : event.character);
    return true;
}

void KXWndTools::PointFromMouseCursor(KXPoint& out)
{
    out = PointFromPlatform(platform::Application::GetMouseLocation(), ECoordinateModes::Screen);
}
