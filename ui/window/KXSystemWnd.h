#pragma once

#include "ui/window/KXMessageWnd.h"

#include <memory>

class KXNSWindow;

namespace platform
{
class View;
struct Event;
} // namespace platform

// A window object that makes and owns its native window. Deleting it closes that window, but by then the OnTerminate
// of a derived class can no longer run: a class that needs its own calls DestroyWindow in its destructor.
class KXSystemWnd : public KXMessageWnd
{
public:
    KX_WINDOW_CLASS(KXSystemWnd, KXMessageWnd)

    KXSystemWnd();
    ~KXSystemWnd() override;

    // Runs OnInitialize. False when there is a native window already, or no display. The parent of a window without
    // WS_CHILD is its owner. The class name and everything after the parent are not used.
    bool CreateEx(unsigned exStyle, const wchar_t* className, const wchar_t* windowName, unsigned style, KXRect rect,
                  const KXWndPtr& parent, unsigned id = 0, void* parameter = nullptr, bool = true, bool = true,
                  bool = false);
    // Runs OnTerminate and, last of all, OnPostDestroy, which may delete the object.
    bool DestroyWindow() override;
    virtual void OnPostDestroy() {}
    bool OnCreate(CREATESTRUCTW* create) override;
    void OnDestroy() override;

    bool SetWindowPos(KXRect rect, int flags, const KXWndPtr& insertAfter = {}) override;
    bool OnSetCursor(const KXWndPtr& window, unsigned hitTest, unsigned message) override;
    KXPoint GetEventPoint(const platform::Event& event) const;

    // A view to use in place of the standard one; the window takes it over.
    virtual platform::View* CreateCustomView() { return nullptr; }

    void OnChangeCbChain(const KXWndPtr& removed, const KXWndPtr& after) override;
    virtual int GetViewClipboard() { return 0; }
    void LoadSetCursor(int /*cursor*/) {}
    int SetWindowIconToMainApplication() { return 0; }

protected:
    KXWndPtr m_wndNextClipboardViewer;

private:
    // Both answer whether the object still exists.
    bool RunInitialize();
    bool RunTerminate();

    std::unique_ptr<KXNSWindow> m_pNativeWindow;
};
