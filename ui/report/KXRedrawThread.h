#pragma once

#include "core/threads/KXThread.h"
#include "ui/window/KXWndPtr.h"

// Has the main thread repaint a window at a steady rate.
class KXRedrawThread : public KXThread
{
public:
    ~KXRedrawThread() override;

    // An empty rectangle is the whole window. With `waitForDraw`, a frame is not asked for before the last one was
    // reported by NotifyAfterDraw, or a second has passed.
    void StartRedrawThread(float framesPerSecond, const KXWndPtr& window, bool waitForDraw, KXRect rect);
    void NotifyAfterDraw(int sleepMs);

protected:
    bool Thread() override;
    int ProcessMainThreadMessage(int message, int64_t value) override;

private:
    float m_fFramesPerSecond = 30;
    KXWndPtr m_wndTarget;
    bool m_bWaitForDraw = false;
    std::atomic<int> m_nSleepAfterDrawMs = 0;
    KXEvent m_DrawnEvent;
    KXRect m_rcRedraw;
};
