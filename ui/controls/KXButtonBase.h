#pragma once

#include "ui/window/KXControlWnd.h"

// The base of clickable controls: a caption, a look in four states, and the rules that turn input into a click.
class KXButtonBase : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(KXButtonBase, KXControlWnd)

    // Also the states of a button's skin item.
    enum class EDrawStates
    {
        Normal,
        Over, // or focused
        Pressed,
        Disabled,
    };

    using KXControlWnd::Create;
    bool Create(const KXWndPtr& parent, const KXString& text);

    KXString GetWindowText() override { return m_strCaption; }
    void SetWindowText(const wchar_t* text) override;
    EDrawStates GetDrawState() const { return m_nDrawState; }
    // Draw as pressed, or as hovered, wherever the mouse is.
    void SetForceDown(bool force);
    void SetForceOver(bool force);

    bool GetTabStop() override;
    bool GetWantsSpecialKey(int key) override;
    virtual bool GetShowHandCursor() const { return false; }
    virtual bool GetClickable() const { return true; }
    virtual bool GetSpaceClicks() const { return true; }
    // Either may destroy the control.
    virtual void ProcessClick();
    virtual void ProcessHoldDown() {}
    virtual uint32_t GetTextColor(EDrawStates state, const KXString& section);

    void UpdateDrawState(KXPoint mouse) override;
    void OnTimer(unsigned id) override;
    void OnMouseMove(KXPoint point) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButtonDown(KXPoint point) override;
    void OnLButtonUp(KXPoint point) override;
    void OnRButtonUp(KXPoint point) override;
    void OnLButtonClk(KXPoint point) override;
    void OnLButtonDblClk(KXPoint point) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnSetFocus(const KXWndPtr& previous) override;
    void OnKillFocus(const KXWndPtr& next) override;
    int OnGetCursor(KXPoint point) override;
    void* GetShowAutoKillMenuItem(KXPoint point) override;
    bool OnShowAutoKillMenu(void* item) override;
    bool GetContinueClickSequence(KXPoint point, EMouseButtons button, bool checkTime) override;

protected:
    // Between the box of a check box or radio button and its caption, unscaled.
    static constexpr int kCaptionGap = 4;

    // Leaves in `rect` the area that the text took.
    void DrawButtonText(CGDIBuffer* buffer, KXRect& rect, KXString text, KXString section, bool centered);
    // Draws an etched line from the end of a text to the right edge of `rect`.
    static void DrawDivider(CGDIBuffer* buffer, KXRect rect, int textRight, bool hasText);
    static int GetDividerHeight();
    // For skin items that have an unchecked and a checked picture for each draw state.
    int GetCheckImageState(bool checked) const;
    static int GetOfferedWidth(const KXWndIdealSizeInfo* info);

    KXString m_strCaption;
    // Holding the button down repeats only when these are positive.
    int m_nHoldDownDelayMs = -1;
    int m_nHoldDownIntervalMs = -1;
    // A click opens a hover menu instead of firing EVENT_CLICK.
    bool m_bHoverMenu = false;

private:
    EDrawStates ChooseDrawState(KXPoint mouse);
    void RedrawIfClickable();
    // The hit area may be smaller than the control, which sees no motion outside it.
    void RedrawIfOverChanged(KXPoint mouse);

    EDrawStates m_nDrawState = EDrawStates::Normal;
    // Until the first paint no state has been on the screen, so there is none to fade from.
    bool m_bDrawStateShown = false;
    bool m_bPressed = false;
    bool m_bForceDown = false;
    bool m_bForceOver = false;
    int m_nHoldDownTicks = 0;
};
