/*
 * Ties a native window to its window object: resizing and closing arrive through the delegate,
 * keys directly. Initialize creates the view and the delegate, and Terminate detaches and destroys
 * them.
 */
#include "ui/window/mac/KXNSWindow.h"

#include "core/services/IKXUI.h"
#include "ui/window/KXSystemWnd.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"
#include "ui/window/mac/KXMsg.h"
#include "ui/window/mac/KXNSView.h"

namespace
{

struct Key
{
    int character = KXWndTools::kNoKey;
    int code = KXWndTools::kNoKey;
};

// The result of GetMessageKey can be ignored, because a failure leaves both members at kNoKey.
Key ReadKey(const NSEvent& event)
{
    const KXMsg message(event);
    Key key;
    KXWndTools::GetMessageKey(&message, key.character, key.code, /*keyUpToo=*/true, true);
    return key;
}

} // namespace

void KXNSWindowDelegate::WindowDidResize()
{
    // A local copy, since OnSizeSystem may delete this delegate along with the window.
    KXSystemWnd* window = m_pWindow;
    const KXWndDeleteProbe probe(window);
    const KXSize size = window->GetClientRect().Size();
    window->GetEvents()->OnSizeSystem(SIZE_RESTORED, size.cx, size.cy);
    if (!probe.Survived())
        return;

    const KXSize minimum = window->GetMinimumSize();
    // A -1 in either direction means no minimum, and the native limit stays as it was.
    if (minimum.cx == -1 || minimum.cy == -1)
        return;
    const KXSize scaled = KXUIGlobals::GetScaled(minimum, kScaleMinimumSize);
    window->GetHwnd()->SetMinimumSize(scaled.cx, scaled.cy);
}

bool KXNSWindowDelegate::WindowShouldClose()
{
    m_pWindow->GetEvents()->OnClose();
    return false;
}

KXNSWindow::KXNSWindow(const platform::Rect& frame, uint32_t styleMask, bool activates)
    : Window(frame, styleMask), m_bActivates(activates)
{}

// Defined here, where KXNSView is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
KXNSWindow::~KXNSWindow() = default;

void KXNSWindow::Initialize(KXSystemWnd& window)
{
    SetWindow(&window);
    // A view supplied by the window object is owned from here on and replaces the standard one.
    m_pCustomView.reset(window.CreateCustomView());
    if (!m_pCustomView)
        m_pView = std::make_unique<KXNSView>(window);
    m_pDelegate = std::make_unique<KXNSWindowDelegate>(window);
    SetView(m_pCustomView ? GetCustomView() : GetView());
    SetDelegate(m_pDelegate.get());
}

void KXNSWindow::Terminate()
{
    // Detached before they are destroyed, so the base class never holds a pointer to a deleted
    // delegate or view.
    SetDelegate(nullptr);
    SetView(nullptr);
    m_pDelegate.reset();
    m_pView.reset();
    m_pCustomView.reset();
    SetWindow(nullptr);
}

bool KXNSWindow::CanBecomeMainWindow() const
{
    return m_pWindow && m_bActivates && m_pWindow->IsWindowEnabled(/*includeParents=*/false);
}

void KXNSWindow::KeyDown(const NSEvent& event)
{
    KXSystemWnd* window = m_pWindow;
    const Key key = ReadKey(event);
    if (!window || key.code == KXWndTools::kNoKey)
        return;

    const KXWndDeleteProbe probe(window);
    window->GetEvents()->OnKeyDown(key.code, 0, 0);
    // Command with C, for example, has a code but no character and ends with OnKeyDown.
    if (probe.Survived() && key.character != KXWndTools::kNoKey)
        window->GetEvents()->OnChar(key.character, event.isRepeat, 0);
}

void KXNSWindow::KeyUp(const NSEvent& event)
{
    if (const Key key = ReadKey(event); m_pWindow && key.code != KXWndTools::kNoKey)
        m_pWindow->GetEvents()->OnKeyUp(key.code, 0, 0);
}
