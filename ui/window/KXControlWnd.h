#pragma once

#include "ui/window/KXCallbackWnd.h"
#include "ui/window/KXFont.h"

#include <atomic>
#include <memory>

class KXSimpleTooltip;

// The base of windowless controls: a rectangle in the parent, drawn and fed with events by it. Whatever needs a native
// window (capture, timers, redrawing, animation) goes through the parent, and does nothing without one.
class KXControlWnd : public KXCallbackWnd
{
public:
    KX_WINDOW_CLASS(KXControlWnd, KXCallbackWnd)

    KXControlWnd();
    ~KXControlWnd() override;

    // Does not enter the control in the parent's list; AddControl does.
    virtual bool Create(const KXWndPtr& parent);
    bool DestroyWindow() override;
    bool IsWindow() const override;
    pthread_t GetThreadId() const override { return m_nThreadId; }
    int GetProcessId() const override;
    void SetParent(const KXWndPtr& parent) override;

    KXRect GetParentRect() const override { return m_rcParent; }
    KXRect GetClientRect() const override;
    KXRect GetWindowRect() const override;
    bool SetWindowPos(KXRect rect, int flags, const KXWndPtr& insertAfter = {}) override;

    void EnableWindow(bool enable) override;
    bool IsWindowEnabled(bool includeParents) const override;
    bool ShowWindowAdvanced(int command) override;
    void UpdateChildSystemWindowVisibility(bool show);
    unsigned GetStyle() const override { return m_nStyle; }
    bool ModifyStyle(unsigned remove, unsigned add, unsigned flags) override;
    bool GetTabStop() override;
    void SetTabStop(bool tabStop) { m_bTabStop = tabStop; }

    void Redraw(bool immediate = false, const KXRect* area = nullptr, bool whole = false) override;
    // May change the area, in client coordinates, that Redraw is about to pass to the parent.
    virtual void UpdateRedrawRectangle(KXRect&) {}
    void UpdateWindow() override;
    // Draws the hosted controls.
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;
    bool Animate(int durationMs, KXRect area) override;
    void StopAnimation() override;

    bool GetHasCapture() const override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void SetTimer(unsigned id, unsigned ms) override;
    bool KillTimer(unsigned id) override;

    // Lends the font; none means the default font.
    virtual void GetFont(KXFont& font);
    virtual void SetFont(IKXFont* font, bool redraw, bool owned);
    // A font derived from the default one.
    virtual void SetFont(int sizePercent, int weightPercent, bool italic);

    virtual void SetTooltip(const KXString& text);
    virtual void SetTooltipShowDelayMS(int ms);
    virtual void SetTooltipShowPoint(KXPoint screenPoint);
    virtual void HideTooltip();
    virtual KXString OnGetTooltipText(KXPoint point);
    // The image stays the control's.
    virtual IKXImage* OnGetTooltipImage(KXPoint) { return nullptr; }
    void OnMouseMove(KXPoint point) override;
    void OnMouseLeave() override;

protected:
    KXFont m_font;

private:
    KXRect m_rcParent;
    std::atomic<bool> m_bEnabled = true;
    unsigned m_nStyle = WS_CHILD | WS_VISIBLE;
    bool m_bTabStop = false;
    std::unique_ptr<KXSimpleTooltip> m_pTooltip;
    pthread_t m_nThreadId{};
};
