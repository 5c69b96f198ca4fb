#pragma once

#include "ui/window/KXSystemWnd.h"

class IMiddleScrollOwner
{
protected:
    ~IMiddleScrollOwner() = default;
};

// The mode that a middle click starts: a small window at the pointer that derives speeds from the pointer's distance
// and scrolls the target by them. It captures the mouse and the keys; it ends at the next press or key, or at a
// release once the pointer has moved, and then deletes itself.
class CMiddleScrollHelper : public KXSystemWnd
{
public:
    KX_WINDOW_CLASS(CMiddleScrollHelper, KXSystemWnd)

    enum EAxes : int
    {
        AXIS_VERTICAL = 1,
        AXIS_HORIZONTAL = 2,
    };

    // `start` is on the screen; `divisor` is the pixels of distance for each unit of speed. Empty when no axis is
    // allowed or no window can be made.
    static KXTypedWndPtr<CMiddleScrollHelper> Start(IMiddleScrollOwner* owner, const KXWndPtr& target, KXPoint start,
                                                    int divisor, unsigned intervalMs, int axes);

    IMiddleScrollOwner* GetOwner() const { return m_pOwner; }
    KXPoint GetSpeed() const { return m_ptSpeed; }
    // Takes the speeds from the pointer's present position.
    void SetMyCursor();

    bool GetHasCapture() const override;
    void SetCapture() override;
    void ReleaseCapture() override;

    void OnTimer(unsigned id) override;
    void OnMouseMove(KXPoint) override { SetMyCursor(); }
    void OnKeyDown(unsigned, unsigned, unsigned) override { End(); }
    void OnLButtonDown(KXPoint) override { End(); }
    void OnMButtonDown(KXPoint) override { End(); }
    void OnRButtonDown(KXPoint) override { End(); }
    void OnXButtonDown(KXPoint, int) override { End(); }
    void OnLButtonUp(KXPoint) override { EndIfMoved(); }
    void OnMButtonUp(KXPoint) override { EndIfMoved(); }
    void OnRButtonUp(KXPoint) override { EndIfMoved(); }
    void OnXButtonUp(KXPoint, int) override { EndIfMoved(); }
    void OnCaptureChanged(const KXWndPtr&) override { DestroyWindow(); }
    void OnPostDestroy() override { delete this; }

private:
    CMiddleScrollHelper(IMiddleScrollOwner* owner, const KXWndPtr& target, KXPoint start, int divisor, int axes);

    int GetAxisSpeed(int distance, EAxes axis);
    void Scroll();
    void End();
    void EndIfMoved();

    IMiddleScrollOwner* m_pOwner;
    KXWndPtr m_wndTarget;
    KXPoint m_ptStart;
    int m_nDivisor;
    int m_nAxes;
    KXPoint m_ptSpeed;
    bool m_bMoved = false;
};
