#pragma once

#include "ui/window/KXControlWnd.h"

class IKXSkinItem;
class IKXSkinning;

enum SCROLLBAR_MODES : int
{
    SCROLLBAR_AUTOMATIC = 1,
    SCROLLBAR_ALWAYS = 2,
    SCROLLBAR_NEVER = 3,
};

// Fires EVENT_SCROLL at every change of its position, which runs from nMin to nMax - nPage + 1. It starts hidden;
// Update shows it.
class KXScrollbar : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(KXScrollbar, KXControlWnd)

    // What a press or the wheel acts on.
    enum GRAB_MODES
    {
        GRAB_NONE,
        GRAB_THUMB,
        GRAB_TRACK,
        GRAB_FIRST_ARROW,
        GRAB_SECOND_ARROW,
        GRAB_WHEEL_BACK,
        GRAB_WHEEL_FORWARD,
    };

    // The states of the skin items.
    enum EImageStates
    {
        IMAGE_NORMAL,
        IMAGE_OVER,
        IMAGE_PRESSED,
        IMAGE_NOT_REQUIRED,
    };

    // Without a skin the bar is drawn in plain colours.
    explicit KXScrollbar(IKXSkinning* skinning) : m_pSkinning(skinning) {}

    using KXControlWnd::Create;
    // The owner is the window that is scrolled.
    bool Create(const KXWndPtr& parent, const KXWndPtr& owner, bool horizontal);

    SCROLLBAR_MODES GetScrollbarMode() const { return m_nMode; }
    // True when it changed.
    bool SetScrollbarMode(SCROLLBAR_MODES mode);
    // An arrow or a notch of the wheel moves three line steps or, with page steps, one page.
    void SetLineStep(int step) { m_nLineStep = step; }
    void SetPageSteps(bool pageSteps) { m_bPageSteps = pageSteps; }
    // While the pointer rests on the bar, its thickness is shifted left by this many bits.
    void SetEnlargeShift(int shift) { m_nEnlargeShift = shift; }

    // The thickness.
    int GetSize() const;
    int GetPosition() const { return m_info.nPos; }
    const SCROLLINFO& GetScrollInfo() const { return m_info; }
    // As last drawn.
    const KXRect& GetThumbRect() const { return m_rcThumb; }
    // Whether there is something to scroll and room for a bar in the extent, which is remembered when given.
    bool GetRequired(const KXRect* extent = nullptr, bool ignoreMode = false);
    bool Update(const SCROLLINFO* info, bool mayShow);
    // A record with nothing to scroll is stored as all zero. True when the stored one changed.
    bool StoreScrollInfo(const SCROLLINFO* info);

    // These three answer whether the position changed. The event may destroy the bar.
    bool SetPosition(int position, bool redraw);
    bool MouseWheel(int delta);
    bool UpdatePosition(const KXPoint& point, bool redraw);

    void GetGrabInfo(KXPoint point, int& offset, GRAB_MODES& mode) const;
    EImageStates GetImage(GRAB_MODES part, const KXPoint& mouse, const KXRect& rect);
    // Null unless valid.
    IKXSkinItem* GetBackground() const;
    IKXSkinItem* GetHandle() const;

    void OnTimer(unsigned id) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;
    void OnMouseMove(KXPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(KXPoint point) override;
    void OnLButtonUp(KXPoint point) override;
    void OnMouseWheel(short delta, KXPoint) override { MouseWheel(delta); }
    int OnGetCursor(KXPoint) override { return IDC_ARROW; }

private:
    int Along(KXPoint point) const { return m_bHorizontal ? point.x : point.y; }
    int GetLength(const KXRect& rect) const { return m_bHorizontal ? rect.Width() : rect.Height(); }
    // The part of `rect` that starts `start` pixels along it.
    KXRect GetSection(const KXRect& rect, int start, int length) const;
    long long GetLastPosition() const;
    int ClampPosition(long long position) const;
    // Where the thumb's start would be for the pointer at `point`, in pixels past the first arrow.
    int GetThumbPixel(KXPoint point) const;
    long long GetPositionForThumbAt(KXPoint point) const;
    KXRect PlaceThumb(const KXRect& rect) const;
    void LayoutParent();
    void DrawButton(CGDIBuffer* buffer, const KXRect& rect, bool pressed) const;
    void DrawArrow(CGDIBuffer* buffer, const KXRect& rect, const KXString& name, int state) const;

    IKXSkinning* m_pSkinning;
    bool m_bHorizontal = false;
    SCROLLINFO m_info{};
    bool m_bPressed = false;
    KXWndPtr m_wndOwner;
    GRAB_MODES m_nGrabMode = GRAB_NONE;
    int m_nGrabOffset = 0;
    // The thumb's pixel and the position at the press.
    int m_nGrabPixel = 0;
    int m_nGrabPosition = 0;
    KXRect m_rcThumb;
    KXRect m_rcExtent;
    SCROLLBAR_MODES m_nMode = SCROLLBAR_AUTOMATIC;
    int m_nLineStep = 1;
    bool m_bPageSteps = false;
    float m_fWheelFactor = 1;
    bool m_bEnlarged = false;
    int m_nEnlargeShift = 0;
};

// The square in the corner where two bars meet.
class KXScrollbarStumpWnd : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(KXScrollbarStumpWnd, KXControlWnd)

    explicit KXScrollbarStumpWnd(IKXSkinning* skinning) : m_pSkinning(skinning) {}

    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;

private:
    IKXSkinning* m_pSkinning;
};
