#pragma once

#include "core/threads/KXCmdTarget.h"
#include "core/threads/KXLock.h"
#include "ui/window/KXCallbackWnd.h"

#include <atomic>
#include <map>

class IKXFont;
class KXFont;

// A window object bound to a native window. The title bar and frame lie outside the window rectangle, which therefore
// has the size of the client area.
class KXBasicWnd : public KXCallbackWnd, public IKXCmdTargetEvents
{
public:
    KX_WINDOW_CLASS(KXBasicWnd, KXCallbackWnd)

    static constexpr KXRect kNotClipped = {-1, -1, -1, -1};

    // Given a native window, it is a wrapper of that foreign window.
    explicit KXBasicWnd(NSWindow* native = nullptr);
    ~KXBasicWnd() override;

    virtual void SetHwnd(NSWindow* native);
    // Null also once the native window has been closed by someone else.
    NSWindow* GetHwnd() const override;
    bool IsWindow() const override { return GetHwnd() != nullptr; }
    bool IsSystem() const override { return true; }
    pthread_t GetThreadId() const override { return m_nThreadId; }
    int GetProcessId() const override { return m_nProcessId; }
    KXString GetSystemWindowClass() const override;
    void OnTerminate() override;
    // Asks through OnClose.
    bool CloseWindow() override;
    bool DestroyWindow() override;

    // The title can be set but not read.
    KXString GetWindowText() override;
    void SetWindowText(const wchar_t* text) override;
    virtual void SetWindowIcon(const wchar_t* /*name*/) {}
    virtual void GetFont(KXFont& font);
    virtual void SetFont(IKXFont*, bool /*redraw*/, bool /*owned*/) {}

    // A disabled window takes neither left clicks nor plain moves.
    void EnableWindow(bool enable) override { m_bEnabled = enable; }
    bool GetWindowEnabled() const override { return m_bEnabled; }
    bool IsWindowEnabled(bool includeParents) const override;
    bool GetTabStop() override;

    // GetStyle is always 0. Removing WS_CHILD detaches a child as a titled, modal window and adding it puts that back;
    // no other bit has an effect.
    bool ModifyStyle(unsigned remove, unsigned add, unsigned flags) override;
    bool ModifyStyleEx(unsigned remove, unsigned add, unsigned flags) override;

    bool IsChild() const override { return m_bChild; }
    bool IsPopup() const override { return !m_bChild; }
    KXWndPtr GetParent() const override;
    void SetParent(const KXWndPtr& parent) override;
    void UpdateHost() override { SetParent(GetParent()); }
    bool IsWindowChild(const KXWndPtr& other) const override;

    bool ShowWindowAdvanced(int command) override;
    // Shows or hides the native window and leaves the visible flag alone.
    void ShowWindowMac(bool show);
    virtual void OnFirstShow() {}
    void BringToForeground(bool activate) override;

    KXRect GetWindowRect() const override;
    KXRect GetClientRect() const override;
    KXRect GetParentRect() const override;
    // On the screen: what the windowless ancestors leave visible of the window.
    KXRect CalculateClipRect() const;
    // The same in client coordinates as of the last positioning; kNotClipped when nothing is cut off.
    KXRect GetClipRect() const { return m_rcClip; }
    bool GetIsClipped() const { return m_rcClip != kNotClipped; }

    // The rectangle is on the screen for a popup and in the parent for a child. `insertAfter` orders nothing.
    bool SetWindowPos(KXRect rect, int flags, const KXWndPtr& insertAfter = {}) override;
    virtual bool SetWindowPosInternal(const KXWndPtr& insertAfter, int x, int y, int cx, int cy, unsigned flags);
    bool GetWindowPlacement(WINDOWPLACEMENT* placement);
    bool SetWindowPlacement(WINDOWPLACEMENT* placement);
    bool GetNeedsLayout() const override { return true; }
    void OnSizeSystem(unsigned type, int width, int height) override;

    KXRect GetMaximizeRect() const;
    bool GetMaximized() const override;
    bool GetMinimized() const override;
    bool Maximize();
    bool Restore();

    // Does nothing off the main thread.
    void Redraw(bool immediate = false, const KXRect* area = nullptr, bool whole = false) override;
    void UpdateWindow() override;

    // Reaches OnUserMessage at once.
    long long SendMessage(unsigned message, long long wParam, long long lParam, int flags = 0) override;
    // Any thread. Reaches OnWindowProc later, cut to 16 bits, unless the window is gone by then.
    bool PostMessage(unsigned message, long long wParam, long long lParam) override;
    long long OnUserMessage(int message, long long wParam, long long lParam) override;

    // 0 ms stops it. A timer stops itself when it finds the window, or a parent, not initialised.
    void SetTimer(unsigned id, unsigned ms) override;
    bool KillTimer(unsigned id) override;
    void KXCmdTargetEvents_OnTimer(int id) override;

    // Not provided on this platform. A drag follows the window that took the press without any capture.
    unsigned GetExStyle() const override;
    int SetWindowRgn(void* region, bool redraw);
    bool GetHasCapture() const override { return false; }
    void SetCapture() override;
    void ReleaseCapture() override {}
    bool GetWantsSpecialKey(int key) override;
    KXWndPtr GetLastActivePopup() const override;
    static KXWndPtr GetDesktopWindow();

protected:
    // As it was set, even if that window has been closed since.
    NSWindow* m_hWnd = nullptr;
    bool m_bChild = false;
    pthread_t m_nThreadId{};
    int m_nProcessId = 0;

private:
    bool GetHasHiddenControlAbove() const;
    bool GetIsTitled() const;
    void Detach();
    void Reattach();
    void ApplyFrame(KXRect rect, unsigned flags);
    bool UpdateClipRect();
    void OnNSTimer(unsigned id);
    void KillAllTimers();

    std::atomic<int> m_nWindowNumber = 0;
    KXRect m_rcClip = kNotClipped;
    KXSize m_sizeLastSystem;
    bool m_bFirstShown = false;
    // In the coordinates that SetWindowPos takes.
    KXRect m_rcRestore;
    KXLock m_lockTimers;
    std::map<unsigned, uint64_t> m_mapTimers;
    bool m_bEnabled = true;
    bool m_bFullScreen = false;
    KXWndPtr m_wndDetachedParent;
    uint32_t m_nSavedStyleMask = 0;
};
