#pragma once

#include "core/containers/KXPtr.h"
#include "core/services/KXHdc.h"
#include "ui/window/KXWndPtr.h"
#include "ui/window/WindowTypes.h"

class CGDIBuffer;
class CLayoutHelper;
class IKXImage;
class KXMsg;
class KXString;

// One handler for each event of a window. Native windows get their events from the platform, windowless controls from
// the composite window that hosts them. Points are in client coordinates unless named otherwise. The order of the
// handlers carries no meaning: nothing outside the program calls through this table, so they are grouped by kind.
class KXWndEvents
{
public:
    enum class EMouseButtons
    {
        None,
        Left,
        Middle,
        Right,
    };

    // Where most events end that a class does not handle.
    virtual long long DefaultEventHandler() { return 0; }
    // True consumes the event.
    virtual bool PreTranslateMessage(KXMsg*) { return false; }
    virtual long long OnWindowProc(unsigned /*message*/, long long /*wParam*/, long long /*lParam*/) { return 0; }

    // Life
    virtual bool OnCreate(CREATESTRUCTW*) { return true; }
    virtual void OnDestroy() { DefaultEventHandler(); }
    virtual void OnClose() { DefaultEventHandler(); }
    virtual void OnNcDestroy() { DefaultEventHandler(); }
    virtual long long OnNcCalcSize(bool, NCCALCSIZE_PARAMS*) { return DefaultEventHandler(); }
    virtual void OnShowWindow(bool /*show*/, unsigned /*status*/) { DefaultEventHandler(); }
    virtual void OnEnable(bool) { DefaultEventHandler(); }
    virtual void OnWindowPosChanging(WINDOWPOS*) { DefaultEventHandler(); }
    virtual void OnWindowPosChanged(WINDOWPOS*) { DefaultEventHandler(); }
    virtual void OnTimer(unsigned id) = 0;

    // Drawing and layout
    virtual void OnDrawSystem(KXHdc, CGRect /*dirty*/) {}
    virtual bool OnDraw(CGDIBuffer*, KXRect, KXPoint /*mouse*/) { return true; }
    virtual void UpdateDrawState(KXPoint /*mouse*/) {}
    virtual void OnBeforeLayout() {}
    virtual void OnLayout(CLayoutHelper&) {}
    virtual void OnAfterLayout() {}
    virtual void OnSizeSystem(unsigned /*type*/, int /*width*/, int /*height*/) {}
    virtual void OnSize(unsigned /*type*/, int /*width*/, int /*height*/) { DefaultEventHandler(); }
    virtual void OnSizing(unsigned /*side*/, RECT*) { DefaultEventHandler(); }
    virtual void OnMoving(RECT*) { DefaultEventHandler(); }
    virtual void OnGetMinMaxInfo(MINMAXINFO*) { DefaultEventHandler(); }

    // Mouse. Moves enter through OnMouseMoveInternal; classes override OnMouseMove and call the base.
    virtual void OnMouseMoveInternal(KXPoint point) = 0;
    virtual void OnMouseMove(KXPoint point) = 0;
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnLButtonDown(KXPoint point) = 0;
    virtual void OnLButtonUp(KXPoint point) = 0;
    virtual void OnMButtonDown(KXPoint point) = 0;
    virtual void OnMButtonUp(KXPoint point) = 0;
    virtual void OnRButtonDown(KXPoint point) = 0;
    virtual void OnRButtonUp(KXPoint point) = 0;
    virtual void OnXButtonDown(KXPoint, int /*button*/) { DefaultEventHandler(); }
    virtual void OnXButtonUp(KXPoint, int /*button*/) { DefaultEventHandler(); }
    virtual void OnStartClickSequence(KXPoint point, EMouseButtons button) = 0;
    virtual void OnStopClickSequence() = 0;
    virtual void OnClick(KXPoint point, EMouseButtons button, int count) = 0;
    virtual void OnLButtonClk(KXPoint) {}
    virtual void OnLButtonDblClk(KXPoint) {}
    virtual void OnLButtonTplClk(KXPoint) {}
    virtual void OnMButtonClk(KXPoint) {}
    virtual void OnRButtonClk(KXPoint) {}
    virtual void OnMouseWheel(short /*delta*/, KXPoint) { DefaultEventHandler(); }
    virtual void OnMouseHWheel(short /*delta*/, KXPoint) { DefaultEventHandler(); }
    virtual void OnCaptureChanged(const KXWndPtr&) { DefaultEventHandler(); }
    virtual long long OnNcHitTest(KXPoint) { return DefaultEventHandler(); }
    virtual void OnNcMouseMove(KXPoint) { DefaultEventHandler(); }
    virtual void LinuxSetCursor(const wchar_t* /*name*/) {}

    // Keyboard, scrolling and focus
    virtual void OnKeyDown(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/) { DefaultEventHandler(); }
    virtual void OnKeyUp(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/) { DefaultEventHandler(); }
    virtual void OnChar(unsigned /*character*/, unsigned /*repeat*/, unsigned /*flags*/) { DefaultEventHandler(); }
    virtual void OnFlick(KXPoint, int /*direction*/) {}
    virtual void OnVScroll(int /*code*/, int /*position*/, const KXWndPtr& /*bar*/) { DefaultEventHandler(); }
    virtual void OnHScroll(int /*code*/, int /*position*/, const KXWndPtr& /*bar*/) { DefaultEventHandler(); }
    // The point is (-1, -1) for a menu asked for from the keyboard. True when handled.
    virtual bool OnContextMenu(const KXWndPtr& /*window*/, KXPoint /*screenPoint*/) { return false; }
    virtual void OnSetFocus(const KXWndPtr& /*previous*/) {}
    virtual void OnKillFocus(const KXWndPtr& /*next*/) {}
    virtual void OnActivateApp(bool /*active*/, unsigned /*thread*/) { DefaultEventHandler(); }
    virtual void OnActivate(unsigned /*state*/, const KXWndPtr& /*other*/, bool /*minimized*/)
    {
        DefaultEventHandler();
    }
    virtual bool OnNcActivate(bool) { return DefaultEventHandler() != 0; }
    virtual int OnGetCursor(KXPoint) { return kNoCursor; }

    // System notifications
    virtual long long OnGetFont() { return DefaultEventHandler(); }
    virtual long long OnGetDlgCode() { return DefaultEventHandler(); }
    virtual void OnDrawClipboard() { DefaultEventHandler(); }
    virtual void OnChangeCbChain(const KXWndPtr& /*removed*/, const KXWndPtr& /*after*/) { DefaultEventHandler(); }
    virtual bool OnQueryEndSession() { return DefaultEventHandler() != 0; }
    virtual void OnEndSession(bool) { DefaultEventHandler(); }
    virtual long long OnPowerBroadcast(long long /*event*/) { return DefaultEventHandler(); }
    virtual long long OnDeviceChange(unsigned /*event*/, unsigned* /*data*/) { return DefaultEventHandler(); }
    virtual void OnDisplayChange(int /*depth*/, int /*width*/, int /*height*/) { DefaultEventHandler(); }
    virtual void OnSysColorChange() { DefaultEventHandler(); }
    virtual void OnHotKey(long long, long long) { DefaultEventHandler(); }
    virtual bool OnGetDragImage(KXPtr<IKXImage>&, KXPoint& /*offset*/) { return false; }

    // Commands and messages
    virtual long long OnAppCommand(long long, long long) { return DefaultEventHandler(); }
    virtual long long OnSysCommand(long long, long long) { return DefaultEventHandler(); }
    // A command of the host; 0 when it is not handled.
    virtual long long OnVQCommand(long long /*command*/, long long /*parameter*/) { return 0; }
    virtual void OnScrollY(int) {}
    // Scrolls the content sideways by a number of pixels, as OnScrollY does downwards: middle-button scrolling moves
    // both ways.
    virtual void OnScrollX(int) {}
    virtual void OnGestureInfo(void*) {}
    virtual bool GetRegisterTouchWindow() { return false; }
    virtual void OnCommand(int, int) {}
    virtual void OnThumbButtonClick(int) {}
    virtual void OnNotify(int, int, NMHDR*, long* /*result*/) {}
    virtual bool OnOptionsTreeCtrlEvent(int, const KXString&) { return false; }
    virtual long long OnUserMessage(int /*message*/, long long /*wParam*/, long long /*lParam*/) { return 0; }

protected:
    ~KXWndEvents() = default;
};
