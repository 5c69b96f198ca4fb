#include "ui/report/KXRedrawThread.h"

#include "core/app/KXTimer.h"
#include "ui/window/KXWnd.h"

#include <algorithm>

namespace
{

constexpr int kRedrawMessage = 0;
constexpr int kLongestDrawMs = 1000;
// Keeps a slow paint from making the thread spin.
constexpr int kShortestWaitMs = 5;
constexpr double kMillisecondsPerSecond = 1000;

} // namespace

KXRedrawThread::~KXRedrawThread()
{
    Stop(kNoTimeout);
}

void KXRedrawThread::StartRedrawThread(float framesPerSecond, const KXWndPtr& window, bool waitForDraw, KXRect rect)
{
    Stop(kNoTimeout);
    m_fFramesPerSecond = framesPerSecond;
    m_wndTarget = window;
    m_bWaitForDraw = waitForDraw;
    m_rcRedraw = rect;
    Start();
}

void KXRedrawThread::NotifyAfterDraw(int sleepMs)
{
    m_nSleepAfterDrawMs = sleepMs;
    m_DrawnEvent.Set();
}

bool KXRedrawThread::Thread()
{
    const double periodMs = kMillisecondsPerSecond / std::max(m_fFramesPerSecond, 1.0f);
    while (!GetCancel())
    {
        m_DrawnEvent.Reset();
        const KXTimer frame;
        PostToMainThread(kRedrawMessage);
        if (m_bWaitForDraw)
        {
            WaitCheckingCancel(kLongestDrawMs, &m_DrawnEvent);
            // Also the rest after a draw ends early when the ticker is stopped, so that stopping never waits for it.
            if (const int sleepMs = m_nSleepAfterDrawMs; sleepMs > 0)
                WaitCheckingCancel(sleepMs);
        }
        WaitCheckingCancel(std::max(static_cast<int>(periodMs - frame.GetElapsedMS()), kShortestWaitMs));
    }
    return true;
}

int KXRedrawThread::ProcessMainThreadMessage(int message, int64_t)
{
    if (message == kRedrawMessage && !GetCancel() && m_wndTarget)
        m_wndTarget->Redraw(/*immediate=*/false, m_rcRedraw.IsEmpty() ? nullptr : &m_rcRedraw);
    return true;
}
