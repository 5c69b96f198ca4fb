#pragma once

#include "ui/window/KXWnd.h"

#include <memory>
#include <vector>

// What every window has: the default behaviour of most operations, and the logic that turns raw mouse events into
// enter and leave notifications, counted clicks and hover menus.
class KXCoreWnd : public KXWnd
{
public:
    KX_WINDOW_CLASS(KXCoreWnd, KXWnd)

    KXCoreWnd();
    ~KXCoreWnd() override;
    KXCoreWnd(const KXCoreWnd&) = delete;
    KXCoreWnd& operator=(const KXCoreWnd&) = delete;

    NSWindow* GetHwnd() const override { return nullptr; }
    bool IsWindow() const override { return false; }
    bool IsSystem() const override { return false; }
    explicit operator NSWindow*() const override { return GetHwnd(); }
    bool IsWindowClass(const char* name, bool includeParents) const override;
    KXString GetSystemWindowClass() const override { return {}; }
    bool GetInCurrentThread() const override;
    bool GetInCurrentProcess() const override;
    HINSTANCE GetInstanceHandle() const override { return m_hInstance; }
    bool GetInCurrentInstance() const override;

    EWindowStates GetWindowState() const override { return m_nWindowState; }
    bool GetWindowInitialized(bool includeParents) const override;
    bool GetWindowTerminated(bool includeTerminating) const override;
    bool GetWindowSubclassedExisting() const override { return m_nWindowState == EWindowStates::SubclassedExisting; }
    void OnInitialize() override;
    void OnTerminate() override;
    bool CloseWindow() override { return false; }
    bool DestroyWindow() override { return false; }

    bool GetMaximized() const override { return false; }
    bool GetMinimized() const override { return false; }
    bool GetWindowEnabled() const override { return true; }
    bool ShowWindow(bool show) override { return ShowWindowAdvanced(show ? SW_SHOWNOACTIVATE : SW_HIDE); }
    bool HideWindow() override { return ShowWindow(false); }
    bool IsWindowVisible(bool includeParents, bool checkArea) const override;
    bool IsWindowInteractive(EInteractiveModes mode, bool includeParents) const override;
    bool GetShouldDraw() const override;
    bool IsPopup() const override { return false; }
    bool IsChild() const override { return true; }
    KXString GetWindowText() override { return {}; }
    void SetWindowText(const wchar_t*) override {}
    unsigned GetStyle() const override { return 0; }
    unsigned GetExStyle() const override { return 0; }
    bool ModifyStyle(unsigned, unsigned, unsigned) override { return false; }
    bool ModifyStyleEx(unsigned, unsigned, unsigned) override { return false; }

    KXSize GetIdealSize(KXWndIdealSizeInfo*) override { return {-1, -1}; }
    KXSize GetMinimumSize() override { return {-1, -1}; }

    long long SendMessage(unsigned, long long, long long, int = 0) override { return 0; }
    bool PostMessage(unsigned, long long, long long) override { return false; }
    KXWndEvents* GetEvents() override { return this; }

    KXRect GetHostRect() const override;
    KXPoint GetClientToScreenOffset() const override;
    KXPoint GetHostToParentOffset() const override;
    KXRect GetNonClientBorders() const override { return {}; }
    void ClientToScreen(POINT* point) const override;
    void ClientToScreen(RECT* rect) const override;
    void ScreenToClient(POINT* point) const override;
    void ScreenToClient(RECT* rect) const override;
    void ClientToParent(POINT* point) const override;
    void ClientToParent(RECT* rect) const override;
    void ParentToClient(POINT* point) const override;
    void ParentToClient(RECT* rect) const override;
    KXPoint GetParentFromClient(KXPoint point) const override;
    KXPoint GetClientFromParent(KXPoint point) const override;
    bool GetPtInItem(KXPoint point, EInteractiveModes mode) override;
    bool GetParentPtInItem(KXPoint parentPoint, EInteractiveModes mode) override;

    void UpdateWindow() override {}
    void SetSupressRedraw(bool suppress) override { m_bRedrawSuppressed = suppress; }
    bool GetIsRedrawSupressed() const override { return m_bRedrawSuppressed; }
    bool Animate(int, KXRect) override { return false; }
    void StopAnimation() override {}

    KXWndPtr GetParent() const override { return m_wndParent; }
    void SetParent(const KXWndPtr& parent) override { m_wndParent = parent; }
    void UpdateHost() override {}
    KXWndPtr GetHost(bool includeSelf) const override;
    bool IsParentHost() const override;
    KXWndPtr GetContainer() const override;
    KXWndPtr GetLastActivePopup() const override { return {}; }

    void SetFocus() override;
    bool GetHasFocus(bool orDescendant, bool onlyIfActive) const override;
    bool GetInFocusedApplication() const override;
    bool GetAcceptFocus() const override { return true; }
    void BringToForeground(bool) override {}
    bool GetWantsSpecialKey(int) override { return false; }

    bool AddControlGeneric(const KXWndPtr&, bool) override { return false; }
    bool MoveControlToNewParent(KXWndPtr, KXWnd*) override { return false; }
    KXControlWnd* GetControlCapture() const override { return nullptr; }
    void SetControlCapture(KXControlWnd*) override {}
    void SetControlTimer(KXControlWnd*, unsigned, unsigned) override {}
    bool KillControlTimer(KXControlWnd*, unsigned) override { return false; }

    void AddDeleteProbe(IKXWndDeleteProbe* probe) override;
    void RemoveDeleteProbe(IKXWndDeleteProbe* probe) override;
    void SetDropHandler(IKXDropHandler* handler, bool owned) override;
    IKXDropHandler* GetDropHandler() const override { return m_pDropHandler; }

    void OnTimer(unsigned id) override;
    void OnMouseMoveInternal(KXPoint point) override;
    void OnMouseMove(KXPoint point) override;
    void OnLButtonDown(KXPoint point) override;
    void OnLButtonUp(KXPoint point) override;
    void OnMButtonDown(KXPoint point) override;
    void OnMButtonUp(KXPoint point) override;
    void OnRButtonDown(KXPoint point) override;
    void OnRButtonUp(KXPoint point) override;
    void OnStartClickSequence(KXPoint point, EMouseButtons button) override;
    void OnStopClickSequence() override;
    void OnClick(KXPoint point, EMouseButtons button, int count) override;
    bool GetContinueClickSequence(KXPoint point, EMouseButtons button, bool checkTime) override;
    void SetSpecialLeftButtonDown() override { m_bControlClickIsContextMenu = true; }

    void* GetShowAutoKillMenuItem(KXPoint) override { return nullptr; }
    bool OnShowAutoKillMenu(void*) override { return false; }
    // Opens the item's hover menu after the delay, if the pointer is still over the item then.
    bool ShowAutoKillMenu(void* item, int delayMs);
    bool ShowAutoKillMenuItem();
    // False when closing the menu destroyed this window.
    bool HideAutoKillMenuItem(bool force);
    // From the first move over the window until the leave.
    bool GetMouseInside() const { return m_bMouseInside; }

protected:
    static constexpr KXPoint kNoMouseMove{-1, 1};

    // A reference to this window that a query may hand out.
    KXWndPtr Self() const { return const_cast<KXCoreWnd*>(this); }

    template <class Test>
    bool AllAncestors(Test test) const
    {
        for (KXWndPtr window = GetParent(); window; window = window->GetParent())
        {
            if (!test(*window.Get()))
                return false;
        }
        return true;
    }

    bool GetSpecialLeftButtonDown() const { return m_bControlClickIsContextMenu; }
    void ProcessClickHandlingInternal(KXPoint point, EMouseButtons button, bool down);

    // A native window fills this in when it is first asked for.
    mutable KXWndPtr m_wndParent;
    EWindowStates m_nWindowState = EWindowStates::None;
    bool m_bVisible = true;

    bool m_bMouseInside = false;
    // Within OnMouseMove this is still the point of the move before.
    KXPoint m_ptLastMouseMove = kNoMouseMove;

    int m_nClickCount = 0;
    EMouseButtons m_nClickButton = EMouseButtons::None;
    KXPoint m_ptClickStart;
    KXPoint m_ptLastClick;
    // By the clock of the run loop, as is the time of the hover menu.
    int64_t m_nLastClickTime = 0;

private:
    void ProcessButton(KXPoint point, EMouseButtons button, bool down);
    void CheckMouseLeave();
    void RequestContextMenu(KXPoint point);
    bool GetPointerLeftHoverMenu();

    HINSTANCE m_hInstance{};
    bool m_bRedrawSuppressed = false;
    bool m_bControlClickIsContextMenu = false;
    std::vector<IKXWndDeleteProbe*> m_aryDeleteProbes;
    IKXDropHandler* m_pDropHandler = nullptr;
    std::unique_ptr<IKXDropHandler> m_pOwnedDropHandler;

    void* m_pShownHoverItem = nullptr;
    void* m_pPendingHoverItem = nullptr;
    long long m_nHoverMenuTime = 0;
};
