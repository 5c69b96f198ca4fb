#pragma once

#include "core/services/IMainThreadMessageManager.h"
#include "core/threads/KXEvent.h"
#include "core/threads/KXLock.h"

#include <vector>

enum THREAD_PRIORITIES : int
{
    THREAD_PRIORITY_IDLE = -15,
    THREAD_PRIORITY_LOWEST = -2,
    THREAD_PRIORITY_BELOW_NORMAL = -1,
    THREAD_PRIORITY_NORMAL = 0,
    THREAD_PRIORITY_ABOVE_NORMAL = 1,
    THREAD_PRIORITY_HIGHEST = 2,
    THREAD_PRIORITY_TIME_CRITICAL = 15,
};

// Runs `Thread()` on a thread of its own until it returns; cancelling only asks it to.
// A subclass calls `Stop` in its destructor, before the members that its body uses are gone.
class KXThread : public IMainThreadMessageManagerCallback
{
public:
    // Times for `Stop`. Any negative time lets `WaitCheckingCancel` wait without limit.
    static constexpr int kStoredTimeout = -1;
    static constexpr int kNoTimeout = -2;

    using EndFunction = void (*)();

    // A thread started here runs this class's body, not a subclass's.
    explicit KXThread(bool start = false);

    int MainThreadMessageManager_ProcessMainThreadMessage(int message, int64_t value) override;
    virtual ~KXThread();

    // A running thread is left alone unless `restart` is set.
    virtual bool Start(int priority = THREAD_PRIORITY_NORMAL, bool restart = false, bool flag = false);

    // Cancels, waits, delivers the pending posts and gives the body's result; true when never started.
    // With the stored time-out, as a destructor stops, it waits for the body to end, and logs once the time has
    // passed. A body that outlasts a time given here runs on, and the next `Start`, `Stop()` or the destructor
    // waits for it.
    virtual bool Stop(int milliseconds = kStoredTimeout);

    virtual bool Cancel(bool cancel = true);
    virtual int PumpMainThreadMessages();

    // Applies to the calling thread.
    virtual bool SetPriority(int priority);

    virtual bool GetRunning() { return m_hThread != 0; }
    virtual void WaitUntilFinished();

    // Returns when the time has passed, the event is signalled (it stays so), or the thread is cancelled or has ended.
    virtual void WaitCheckingCancel(int milliseconds, KXEvent* event = nullptr);
    virtual void WaitCheckingCancel(int milliseconds, void*) { WaitCheckingCancel(milliseconds); }
    void WaitCheckingCancel(int milliseconds, std::nullptr_t) { WaitCheckingCancel(milliseconds); }

    virtual bool GetReturnValue() { return m_bReturnValue; }
    virtual pthread_t GetThreadHandle() { return m_hThread; }
    virtual pthread_t GetThreadId() { return m_hThread; }
    virtual bool GetCancel() { return m_bCancel; }
    virtual KXEvent* GetCancelEvent() { return nullptr; }
    virtual bool GetAllowHardKill() { return true; }
    virtual int GetRunCount() { return m_nRunCount; }
    virtual void SetTimeout(int milliseconds) { m_nTimeout = milliseconds; }
    virtual void SetPumpCOMMessagesOnStop(bool pump) { m_bPumpCOMMessagesOnStop = pump; }

    // How often a `Stop` past its time asks `GetAllowHardKill` again.
    virtual void SetWaitForStopLoopSleepMS(int milliseconds) { m_nWaitForStopLoopSleepMS = milliseconds; }

    virtual void SetPumpMainThreadMessagesOnStop(bool pump) { m_bPumpMainThreadMessagesOnStop = pump; }
    virtual void SetUsesCOM(bool uses) { m_bUsesCOM = uses; }

    // Has `ProcessMainThreadMessage` called on the main thread, in posting order. 0 when the host cannot do that.
    int PostToMainThread(int message, int64_t value = 0);
    void UnregisterForMainThreadMessages(bool pump);

    static void s_SetThreadAttributeScheduler(pthread_attr_t* attributes, int priority);

    // Creates a joinable thread, with the priority's scheduling where that is allowed.
    static bool s_CreateThread(pthread_t& thread, int priority, void* (*entry)(void*), void* argument);
    static bool s_SetNiceValueOfCallingThread(int value);

protected:
    virtual bool Thread();
    virtual int ProcessMainThreadMessage(int /*message*/, int64_t /*value*/) { return 0; }
    virtual bool Setup() { return true; }
    virtual bool StartThread(int priority, bool flag);
    virtual void CleanupThread(pthread_t) {}
    virtual EndFunction EndThreadFuncPtr() { return EndThread; }

    static void EndThread();

private:
    struct Waiter
    {
        KXEvent* event;
        std::atomic<bool> interrupted;
    };

    static void* StaticThread(void* object);

    bool WaitForBody(int milliseconds);
    void Join();
    void InterruptWaiters();

    std::atomic<pthread_t> m_hThread = 0;
    std::atomic<bool> m_bCancel = false;
    KXLock m_Lock;
    KXEvent m_CancelEvent;
    int m_nTimeout = -1;
    int m_nWaitForStopLoopSleepMS = 20;
    std::atomic<int> m_nRunCount = 0;
    std::atomic<bool> m_bReturnValue = false;
    bool m_bPumpCOMMessagesOnStop = false;
    bool m_bPumpMainThreadMessagesOnStop = true;
    bool m_bUsesCOM = false;
    std::atomic<int> m_nPriority = THREAD_PRIORITY_NORMAL;

    // Unlike the handle, these two follow a body that `Stop` has given up on.
    pthread_t m_hUnjoined = 0;
    KXEvent m_BodyEnded;

    std::vector<Waiter*> m_aryWaiters;
};
