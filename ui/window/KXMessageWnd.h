#pragma once

#include "ui/window/KXBasicWnd.h"

// A native window that is registered with the host, and so receives posted messages and the focus.
class KXMessageWnd : public KXBasicWnd
{
public:
    KX_WINDOW_CLASS(KXMessageWnd, KXBasicWnd)

    ~KXMessageWnd() override;

    void SetHwnd(NSWindow* native) override;

    long long OnWindowProc(unsigned message, long long wParam, long long lParam) override;
    // Derived classes take their messages and end with this one, which serves the message callbacks.
    virtual long long WindowProc(unsigned message, long long wParam, long long lParam);
    void OnClose() override { DestroyWindow(); }
    virtual bool OnEraseBkgnd(HDC__*) { return DefaultEventHandler() != 0; }
    virtual bool OnSetCursor(const KXWndPtr& /*window*/, unsigned /*hitTest*/, unsigned /*message*/) { return false; }

    // This platform has no subclassing: SubclassExisting registers the object for the window and answers false.
    virtual bool Subclass() { return false; }
    virtual bool Unsubclass() { return false; }
    virtual bool SubclassExisting(NSWindow* native);
    virtual bool GetIsSubclassed() const { return false; }
    virtual bool PumpAndDiscardMessage(unsigned /*message*/, bool /*all*/) { return false; }
};
