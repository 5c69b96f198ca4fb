#pragma once

#include "core/services/Geometry.h"
#include "core/services/KXHdc.h"
#include "core/services/NativeWindow.h"

class KXMsg;
class KXWnd;
class KXWndPtr;

class IKXMessagePump
{
public:
    // Makes every loop that runs on the pump end.
    virtual void Quit() = 0;
    // Sleeps until there is an event, a posted message or a timer, and delivers that one. `message` is filled with the
    // event, or emptied when it was something else. False when the loop must end. Handlers may pump in their turn.
    //
    // A key-down is first offered to PreTranslateMessage of the focused window and its parents, up to the first popup.
    virtual bool PumpMessage(KXMsg& message) = 0;

protected:
    ~IKXMessagePump() = default;
};

// Sends OnKillFocus, OnActivate and OnSetFocus, in that order, as the focus moves and as the application loses and
// regains the keyboard. With `onlyIfActive`, no window has the focus while another program has the keyboard.
class IKXFocusService
{
public:
    virtual void GetFocus(KXWndPtr& focus, bool onlyIfActive) = 0;
    virtual bool GetHasFocus(const KXWndPtr& window, bool orDescendant, bool onlyIfActive) = 0;
    // The focused window when it lies below this one and not in a popup of it; never the window itself.
    virtual KXWnd* GetFocusedChild(const KXWndPtr& window) = 0;
    // Does nothing for a window that does not accept the focus. An empty reference clears it.
    virtual void SetFocus(const KXWndPtr& window) = 0;

protected:
    ~IKXFocusService() = default;
};

// Posted messages reach registered windows only. The lookups may be made from any thread.
class IKXWindowRegistry
{
public:
    virtual void Register(NSWindow* native, KXWnd* window) = 0;
    virtual void Unregister(NSWindow* native) = 0;
    // The flag makes no difference.
    virtual KXWnd* GetWindow(NSWindow* native, bool flag) = 0;
    virtual KXWnd* GetWindowFromNumber(int number) = 0;

protected:
    ~IKXWindowRegistry() = default;
};

// What a length passed to IKXDisplayScaler::Scale is.
enum EScaleModes : int
{
    // Design pixels, which grow with the display.
    kScaleDesign = 0,
    kScaleIdealSize = 1,
    // Already device pixels, and left as they are.
    kScaleFontDerived = 2,
    kScaleMinimumSize = 12,
};

enum class ECoordinateModes
{
    Window = 0,
    Screen = 1,
    Monitor = 2,
};

// May be used from any thread. The toolkit and the platform both count device pixels from the top left, so the
// conversions change only the type.
class IKXDisplayScaler
{
public:
    // 1 without a display.
    virtual double GetScale() = 0;
    virtual int Scale(int value, int mode) = 0;
    virtual KXRect RectFromPlatform(const CGRect& rect, ECoordinateModes mode) = 0;
    virtual KXPoint PointFromPlatform(const CGPoint& point, ECoordinateModes mode) = 0;
    virtual CGRect RectToPlatform(const KXRect& rect, ECoordinateModes mode) = 0;
    virtual CGPoint PointToPlatform(const KXPoint& point, ECoordinateModes mode) = 0;

protected:
    ~IKXDisplayScaler() = default;
};

// What the host shares among the windows of all modules. Its parts belong to it.
class IKXUI
{
public:
    virtual ~IKXUI() = default;

    virtual IKXMessagePump* GetMessagePump(bool create = true) = 0;
    virtual IKXFocusService* GetFocusService(bool create = true) = 0;
    virtual IKXWindowRegistry* GetWindowRegistry(bool create = true) = 0;
    virtual IKXDisplayScaler* GetDisplayScaler(bool create = true) = 0;
};
