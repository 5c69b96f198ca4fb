#pragma once

#include "platform/View.h"
#include "platform/Window.h"

class KXNSView;
class KXSystemWnd;

class KXNSWindowDelegate final : public platform::WindowDelegate
{
public:
    explicit KXNSWindowDelegate(KXSystemWnd& window) : m_pWindow(&window) {}

    void WindowDidResize() override;
    // Always false: the window object decides, in OnClose.
    bool WindowShouldClose() override;

private:
    KXSystemWnd* const m_pWindow;
};

// The native window of a KXSystemWnd. A handler may delete both, and the view and the delegate with them, so none of
// the three touches a member after calling one.
class KXNSWindow final : public platform::Window
{
public:
    // One that does not activate leaves the keyboard where it is when it is clicked.
    KXNSWindow(const platform::Rect& frame, uint32_t styleMask, bool activates);
    ~KXNSWindow() override;

    // Events reach the window object from the first call until the second.
    void Initialize(KXSystemWnd& window);
    void Terminate();
    void SetWindow(KXSystemWnd* window) { m_pWindow = window; }
    // The standard view, or else the one that the window object supplied.
    KXNSView* GetView() const { return m_pView.get(); }
    platform::View* GetCustomView() const { return m_pCustomView.get(); }

    bool CanBecomeKeyWindow() const override { return m_pWindow != nullptr; }
    bool CanBecomeMainWindow() const override;
    void KeyDown(const platform::Event& event) override;
    void KeyUp(const platform::Event& event) override;

private:
    KXSystemWnd* m_pWindow = nullptr;
    std::unique_ptr<KXNSView> m_pView;
    std::unique_ptr<platform::View> m_pCustomView;
    std::unique_ptr<KXNSWindowDelegate> m_pDelegate;
    const bool m_bActivates;
};
