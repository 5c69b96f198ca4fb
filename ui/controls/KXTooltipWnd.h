#pragma once

#include "ui/controls/ITooltipGetInfo.h"
#include "ui/window/KXDrawWnd.h"

class CTooltipGetInfoThread;

// Shows what a provider has to say about the item on which the mouse has come to rest. It has a native window only
// from the mouse move that arms it until it hides.
class KXTooltipWnd : public KXDrawWnd
{
public:
    KX_WINDOW_CLASS(KXTooltipWnd, KXDrawWnd)

    KXTooltipWnd();
    ~KXTooltipWnd() override;

    bool Create(KXWndPtr owner);
    // Also waits for the worker, so the provider is free to go afterwards.
    void Destroy();

    void SetShowDelayMS(int ms) { m_nShowDelayMs = ms; }
    void SetAutoHideMS(int ms) { m_nAutoHideMs = ms; }
    // A move onto another item then hides the tooltip and waits again, instead of changing it at once.
    void SetRearmOnNewItem(bool rearm) { m_bRearmOnNewItem = rearm; }
    // Each may be kDefaultColor.
    void SetColors(uint32_t background, uint32_t border, uint32_t text);
    ITooltipGetInfo& GetDefaultProvider() { return m_DefaultProvider; }
    static KXPoint GetTextOffset() { return {ITooltipGetInfo::GetTextInset(), ITooltipGetInfo::GetTextInset()}; }

    // The owner calls this on every mouse move.
    void RelayMouseMove(ITooltipGetInfo* provider);
    void ProcessMouseMove();
    // With `force`, a shown tooltip is fetched anew even for the same item.
    void UpdateTooltip(bool force);
    // The owner's content has moved: hides, and lets the next move arm it even at the same point.
    void Scroll();

    void ShowNow();
    void Hide();
    bool GetAllowShow();
    bool GetIsShown() const { return m_pShownImage && IsWindow(); }
    const KXString& GetText() const { return m_strText; }

    // Below 1 ms they only stop their timer.
    void SetShowTimer(int ms);
    void SetHideTimer(int ms);

    bool GetAcceptFocus() const override { return false; }
    void OnTerminate() override;
    void OnTimer(unsigned id) override;
    void OnMouseMove(KXPoint point) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;

private:
    friend class CTooltipGetInfoThread;

    struct Metrics
    {
        KXSize text;
        KXSize image;
        KXRect shadow;
    };

    bool CreateTooltipWindow();
    bool GetIsFetching() const;

    void ShowContent();
    // Places and renders the present text and image. Null when there is nothing to show.
    std::unique_ptr<IKXImage> GetTooltipInfoThreadSafe();
    Metrics Measure(const KXRect& monitor);
    std::unique_ptr<IKXImage> RenderTooltip(const Metrics& metrics);
    void ShowRenderedTooltip(std::unique_ptr<IKXImage> rendered);

    KXWndPtr m_wndOwner;
    uint32_t m_nBackColor = kDefaultColor;
    uint32_t m_nBorderColor = kDefaultColor;
    uint32_t m_nTextColor = kDefaultColor;
    int m_nAutoHideMs = 90000;
    int m_nShowDelayMs = 750;
    bool m_bRearmOnNewItem = false;

    ITooltipGetInfo m_DefaultProvider;
    ITooltipGetInfo* m_pProvider = &m_DefaultProvider;
    KXTooltipKey m_ShownKey;
    KXString m_strText;
    KXPtr<IKXImage> m_pImage;
    std::unique_ptr<IKXImage> m_pShownImage;
    std::unique_ptr<CTooltipGetInfoThread> m_pInfoThread;

    // All on the screen. The tooltip stays armed or shown while the mouse is inside the tracking box.
    KXPoint m_ptLastMouse;
    KXRect m_rcTracking;
    KXRect m_rcShow;
};
