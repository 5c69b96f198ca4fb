#pragma once

#include "ui/window/KXSystemWnd.h"

class IMiddleScrollOwner
{
protected:
    ~IMiddleScrollOwner() = default;
};

// The mode that a middle click starts: a small window at the pointer that derives speeds from the pointer's distance.
// It ends at the next press, or at a release once the pointer has moved, and then deletes itself.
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

    void OnTimer(unsigned id) override;
    void OnMouseMove(KXPoint) override { SetMyCursor(); }
    void OnLButtonDown(KXPoint) override { DestroyWindow(); }
    void OnMButtonDown(KXPoint) override { DestroyWindow(); }
    void OnRButtonDown(KXPoint) override { DestroyWindow(); }
    void OnXButtonDown(KXPoint, int) override { DestroyWindow(); }
    void OnLButtonUp(KXPoint) override { EndIfMoved(); }
    void OnMButtonUp(KXPoint) override { EndIfMoved(); }
    void OnRButtonUp(KXPoint) override { EndIfMoved(); }
    void OnXButtonUp(KXPoint, int) override { EndIfMoved(); }
    void OnCaptureChanged(const KXWndPtr&) override { DestroyWindow(); }
    void OnPostDestroy() override { delete this; }

private:
    CMiddleScrollHelper(IMiddleScrollOwner* owner, const KXWndPtr& target, KXPoint start, int divisor, int axes);

    int GetAxisSpeed(int distance, EAxes axis);
    void EndIfMoved();

    IMiddleScrollOwner* m_pOwner;
    KXWndPtr m_wndTarget;
    KXPoint m_ptStart;
    int m_nDivisor;
    int m_nAxes;
    KXPoint m_ptSpeed;
    bool m_bMoved = false;
};
