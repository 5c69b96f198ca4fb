#pragma once

#include "ui/window/KXControlsWnd.h"

// A free-floating window, and the base of every dialog. It places itself, can run modally with its owner disabled, and
// turns Return, Escape and Command-W into OnOK, OnCancel and OnClose. The object outlives its native window, and can be
// shown again.
class KXPopupWnd : public KXControlsWnd
{
public:
    KX_WINDOW_CLASS(KXPopupWnd, KXControlsWnd)

    // Results of DoModal.
    static constexpr int kResultNone = -1;
    static constexpr int kResultOK = 1;
    static constexpr int kResultCancel = 2;

    // Answers of GetPopupSizable.
    enum ESizableModes : int
    {
        SIZABLE_NO = 0,
        SIZABLE_BOTH = 1,
        SIZABLE_FIXED_WIDTH = 2,
        SIZABLE_FIXED_HEIGHT = 3,
        SIZABLE_FRAMELESS = 4,
    };

    ~KXPopupWnd() override;

    // Without a parent, the window that has the focus owns it. A size of (0, 0) is the ideal size. The window is gone
    // when either returns. kResultNone also when there is no display, and off the main thread.
    int DoModal(KXWndPtr parent = {}, KXSize size = {});
    int RunModalLoop();
    // With `post` it takes effect later, and may be called from any thread.
    void EndModal(int result, bool post = false);

    virtual bool CreatePopup(KXWndPtr parent, KXSize size, bool unowned, bool show);
    // At the saved placement if there is one, else centred over the owner.
    virtual bool ShowPopup(KXSize size);

    virtual bool GetAutomaticKeyboardNavigation() const { return true; }
    virtual int GetPopupSizable() const { return SIZABLE_NO; }
    virtual bool GetShowCloseButton() const { return true; }
    virtual bool GetUseThinBorder() const { return false; }
    // The title.
    virtual KXString GetWindowName() const { return {}; }
    // Empty for a window whose placement is not remembered.
    virtual KXString GetWindowPlacementSettingName() const { return {}; }
    virtual KXString GetWindowPlacementSettingPath() const { return L"Properties"; }
    virtual bool GetWindowPlacementLoadSize() const { return true; }
    virtual int GetDefaultShowWindowStyle() const { return SW_SHOW; }

    // An override reads its controls first, and keeps the window open by not calling the base.
    virtual void OnOK() { EndModal(kResultOK); }
    virtual void OnCancel() { CloseWindow(); }

    // Placement
    static KXWndPtr GetPopupOwner(KXWndPtr window, bool desktopIfNone, bool anyThread);
    // Centred over `over`, else over `parent`, else on that monitor (-1: the main one).
    static KXRect GetPopupCenteredRectangle(KXSize size, pthread_t thread, KXWndPtr parent, KXWndPtr over, int monitor);
    static KXRect GetValidatedWindowRectangle(KXRect rect);
    // Centres the window at that size when the rectangle is tiny or off all screens.
    bool EnsureOnScreen(KXSize size, KXRect rect);
    KXSize FitToWorkArea(KXSize size) const;
    // Also shows it.
    void CenterWindow();
    void SavePlacement();
    void UpdateParentAndFocusOnModalFinish();

    void OnInitialize() override;
    void OnClose() override;
    void OnTimer(unsigned id) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;
    bool PreTranslateMessage(KXMsg* message) override;
    long long WindowProc(unsigned message, long long wParam, long long lParam) override;
    bool GetAllowLayout() override { return !m_bCreating; }
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    bool OnSetCursor(const KXWndPtr& window, unsigned hitTest, unsigned message) override;
    bool SetWindowPosInternal(const KXWndPtr& insertAfter, int x, int y, int cx, int cy, unsigned flags) override;

protected:
    // Holds off the layout until the window has been placed.
    bool m_bCreating = false;

private:
    unsigned GetFrameStyle(bool unowned) const;
    void RestrictNativeFrame();
    bool RestorePlacement(KXSize& size);
    KXRect GetCenteredOverOwner(KXSize size) const;
    bool HandleDialogKey(int key);

    int m_nModalResult = kResultNone;
    bool m_bInModalLoop = false;
    // The owner, while the modal loop keeps it disabled.
    KXWndPtr m_wndDisabledOwner;
    KXWndPtr m_wndPreviousFocus;
    bool m_bSizingInternally = false;
};
