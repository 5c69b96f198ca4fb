#pragma once

#include "core/app/Platform.h"
#include "core/text/KXString.h"
#include "ui/window/KXWndEvents.h"

#include <cstring>
#include <pthread.h>

class IKXDropHandler;
class KXControlWnd;

// Goes first in the public section of every window class: gives it its name and its place in kind tests.
#define KX_WINDOW_CLASS(Class, BaseClass)                                                                              \
    const char* GetObjectName() const override                                                                         \
    {                                                                                                                  \
        return #Class;                                                                                                 \
    }                                                                                                                  \
    bool GetObjectDerivedFrom(const char* name) const override                                                         \
    {                                                                                                                  \
        return name && (std::strcmp(name, #Class) == 0 || BaseClass::GetObjectDerivedFrom(name));                      \
    }

// What GetIdealSize is asked. -1 stands for no offer here, and for no preference in the answer.
struct KXWndIdealSizeInfo
{
    enum ERequests
    {
        REQUEST_NONE = 0,
        REQUEST_IN_PLACE_EDIT = 1,
        REQUEST_HEIGHT = 2,
        REQUEST_WIDTH = 4,
    };

    int m_nWidth = -1;
    int m_nHeight = -1;
    int m_nRequest = REQUEST_NONE;
};

// The one interface of native windows and windowless controls. Windows belong to the main thread.
//
// Client coordinates have the window's top-left at (0, 0); parent coordinates are the parent's client coordinates; the
// host is the nearest window with a native handle, and the container the nearest popup. The operations are grouped by
// theme, as the handlers are: their order carries no meaning.
class KXWnd : public KXWndEvents
{
public:
    enum class EWindowStates
    {
        None,
        Initializing,
        Initialized,
        Terminating,
        Terminated,
        Foreign, // wraps a native window that no toolkit object owns
        SubclassedExisting,
    };

    // What a hit test is for. Every mode but Any asks for an enabled, visible window.
    enum class EInteractiveModes
    {
        Any,
        Lookup,
        Hover,
        Click,
    };

    virtual ~KXWnd() = default;

    // The first window of the parent chain, starting with the given one, that has a native handle.
    static KXWndPtr GetHostFromWindow(KXWndPtr window);
    // With onlyIfActive, empty while another program has the keyboard.
    static KXWndPtr GetFocus(bool onlyIfActive);

    // Identity
    virtual const char* GetObjectName() const { return "KXWnd"; }
    virtual bool GetObjectDerivedFrom(const char* name) const { return name && std::strcmp(name, "KXWnd") == 0; }
    // Null for a windowless control.
    virtual NSWindow* GetHwnd() const = 0;
    virtual bool IsWindow() const = 0;
    virtual bool IsSystem() const = 0;
    explicit virtual operator NSWindow*() const = 0;
    virtual bool IsWindowClass(const char* name, bool includeParents) const = 0;
    virtual KXString GetSystemWindowClass() const = 0;
    virtual pthread_t GetThreadId() const = 0;
    virtual bool GetInCurrentThread() const = 0;
    virtual int GetProcessId() const = 0;
    virtual bool GetInCurrentProcess() const = 0;
    virtual HINSTANCE GetInstanceHandle() const = 0;
    virtual bool GetInCurrentInstance() const = 0;

    // Life
    virtual EWindowStates GetWindowState() const = 0;
    virtual bool GetWindowInitialized(bool includeParents) const = 0;
    virtual bool GetWindowTerminated(bool includeTerminating) const = 0;
    virtual bool GetWindowSubclassedExisting() const = 0;
    virtual void OnInitialize() = 0;
    virtual void OnTerminate() = 0;
    virtual bool CloseWindow() = 0;
    virtual bool DestroyWindow() = 0;

    // State
    virtual bool GetMaximized() const = 0;
    virtual bool GetMinimized() const = 0;
    virtual void EnableWindow(bool enable) = 0;
    virtual bool IsWindowEnabled(bool includeParents) const = 0;
    // A native window's own flag, as set by EnableWindow.
    virtual bool GetWindowEnabled() const = 0;
    virtual bool ShowWindowAdvanced(int command) = 0;
    virtual bool ShowWindow(bool show) = 0;
    virtual bool HideWindow() = 0;
    // With checkArea, an empty window or one in a minimised container counts as hidden.
    virtual bool IsWindowVisible(bool includeParents, bool checkArea) const = 0;
    virtual bool IsWindowInteractive(EInteractiveModes mode, bool includeParents) const = 0;
    virtual bool GetShouldDraw() const = 0;
    virtual bool IsPopup() const = 0;
    virtual bool IsChild() const = 0;
    virtual KXString GetWindowText() = 0;
    virtual void SetWindowText(const wchar_t* text) = 0;
    virtual unsigned GetStyle() const = 0;
    virtual unsigned GetExStyle() const = 0;
    virtual bool ModifyStyle(unsigned remove, unsigned add, unsigned flags) = 0;
    virtual bool ModifyStyleEx(unsigned remove, unsigned add, unsigned flags) = 0;

    // Layout
    virtual int GetPositionCount() const = 0;
    virtual int GetLayoutCount() const = 0;
    virtual bool GetNeedsLayout() const = 0;
    virtual void SetNeedsLayout() = 0;
    // The record may be null.
    virtual KXSize GetIdealSize(KXWndIdealSizeInfo* info) = 0;
    virtual KXSize GetMinimumSize() = 0;
    virtual bool SetWindowPos(KXRect rect, int flags, const KXWndPtr& insertAfter = {}) = 0;

    // Messages
    virtual long long SendMessage(unsigned message, long long wParam, long long lParam, int flags = 0) = 0;
    virtual bool PostMessage(unsigned message, long long wParam, long long lParam) = 0;
    // Where the platform delivers this window's events.
    virtual KXWndEvents* GetEvents() = 0;

    // Geometry
    virtual KXRect GetWindowRect() const = 0;
    virtual KXRect GetClientRect() const = 0;
    virtual KXRect GetParentRect() const = 0;
    virtual KXRect GetHostRect() const = 0;
    virtual KXPoint GetClientToScreenOffset() const = 0;
    virtual KXPoint GetHostToParentOffset() const = 0;
    virtual KXRect GetNonClientBorders() const = 0;
    virtual void ClientToScreen(POINT* point) const = 0;
    virtual void ClientToScreen(RECT* rect) const = 0;
    virtual void ScreenToClient(POINT* point) const = 0;
    virtual void ScreenToClient(RECT* rect) const = 0;
    virtual void ClientToParent(POINT* point) const = 0;
    virtual void ClientToParent(RECT* rect) const = 0;
    virtual void ParentToClient(POINT* point) const = 0;
    virtual void ParentToClient(RECT* rect) const = 0;
    virtual KXPoint GetParentFromClient(KXPoint point) const = 0;
    virtual KXPoint GetClientFromParent(KXPoint point) const = 0;
    virtual bool GetPtInItem(KXPoint point, EInteractiveModes mode) = 0;
    virtual bool GetParentPtInItem(KXPoint parentPoint, EInteractiveModes mode) = 0;

    // Drawing. A null area is the whole client area.
    virtual void Redraw(bool immediate = false, const KXRect* area = nullptr, bool whole = false) = 0;
    virtual void UpdateWindow() = 0;
    virtual void SetSupressRedraw(bool suppress) = 0;
    virtual bool GetIsRedrawSupressed() const = 0;
    // Fades the present look of the area (empty: all) out over whatever is painted next.
    virtual bool Animate(int durationMs, KXRect area) = 0;
    virtual void StopAnimation() = 0;

    // Ancestry
    virtual KXWndPtr GetParent() const = 0;
    virtual void SetParent(const KXWndPtr& parent) = 0;
    virtual void UpdateHost() = 0;
    // The other window is this one or lies below it.
    virtual bool IsWindowChild(const KXWndPtr& other) const = 0;
    virtual KXWndPtr GetHost(bool includeSelf) const = 0;
    virtual bool IsParentHost() const = 0;
    virtual KXWndPtr GetContainer() const = 0;
    virtual KXWndPtr GetLastActivePopup() const = 0;

    // Capture, focus and timers
    virtual bool GetHasCapture() const = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetFocus() = 0;
    virtual bool GetHasFocus(bool orDescendant, bool onlyIfActive) const = 0;
    virtual bool GetInFocusedApplication() const = 0;
    virtual bool GetAcceptFocus() const = 0;
    virtual void BringToForeground(bool activate) = 0;
    virtual bool GetWantsSpecialKey(int key) = 0;
    virtual bool GetTabStop() = 0;
    // Timers repeat until they are killed; setting a running one restarts it.
    virtual void SetTimer(unsigned id, unsigned ms) = 0;
    virtual bool KillTimer(unsigned id) = 0;

    // What a window does for the controls it hosts
    virtual bool AddControlGeneric(const KXWndPtr& control, bool owned) = 0;
    virtual bool MoveControlToNewParent(KXWndPtr control, KXWnd* newParent) = 0;
    virtual KXControlWnd* GetControlCapture() const = 0;
    virtual void SetControlCapture(KXControlWnd* control) = 0;
    virtual void SetControlTimer(KXControlWnd* control, unsigned id, unsigned ms) = 0;
    virtual bool KillControlTimer(KXControlWnd* control, unsigned id) = 0;
    // All of a control's timers at once, for a control that leaves its host or is deleted: a tick that came later
    // would reach a control that is no longer there.
    virtual void KillControlTimers(KXWnd* control) = 0;
    virtual void MoveControlTimers(KXControlWnd* control, const KXWndPtr& newParent) = 0;

    // Observers; probes may be added and removed on any thread
    virtual void AddDeleteProbe(IKXWndDeleteProbe* probe) = 0;
    virtual void RemoveDeleteProbe(IKXWndDeleteProbe* probe) = 0;
    virtual void SetDropHandler(IKXDropHandler* handler, bool owned) = 0;
    virtual IKXDropHandler* GetDropHandler() const = 0;

    // Clicks and hover menus
    // Makes Control-click ask for the context menu.
    virtual void SetSpecialLeftButtonDown() = 0;
    // The item under the point that has a hover menu, or null.
    virtual void* GetShowAutoKillMenuItem(KXPoint point) = 0;
    // Runs the item's menu, which counts as closed when this returns.
    virtual bool OnShowAutoKillMenu(void* item) = 0;
    virtual bool GetContinueClickSequence(KXPoint point, EMouseButtons button, bool checkTime) = 0;
};
