/*
 * Starts, cancels and joins a thread that runs the virtual `Thread()`. `Start` first finishes an
 * earlier run, then `StaticThread` runs the body and signals `m_BodyEnded`, on which `Stop` and
 * `Join` wait. `m_hThread` says whether the object counts as running, while `m_hUnjoined` keeps
 * the handle until it is joined. `m_Lock` guards the handover of the handle and the list of
 * waiters.
 */
#include "core/threads/KXThread.h"

#include "core/app/CLogHelper.h"
#include "core/services/Services.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr int kBestNiceValue = -19;

// A lower nice value gets more processor time. Without privilege the values stay at 0 or above,
// with normal at 10 to leave room for higher priorities: `THREAD_PRIORITY_HIGHEST` gives 2 instead
// of -17. An unlisted priority counts as normal.
int GetNiceValue(int priority, bool privileged)
{
    switch (priority)
    {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
        return privileged ? 18 : 17;
    case THREAD_PRIORITY_BELOW_NORMAL:
        return privileged ? 10 : 15;
    case THREAD_PRIORITY_ABOVE_NORMAL:
        return privileged ? -10 : 5;
    case THREAD_PRIORITY_HIGHEST:
        return privileged ? -17 : 2;
    case THREAD_PRIORITY_TIME_CRITICAL:
        return privileged ? kBestNiceValue : 0;
    default:
        return privileged ? 0 : 10;
    }
}

unsigned ToEventTime(int milliseconds)
{
    return milliseconds < 0 ? KXEvent::kInfinite : static_cast<unsigned>(milliseconds);
}

} // namespace

KXThread::KXThread(bool start)
{
    // Set while no body runs, so that `Join` does not block on an object that was never started.
    m_BodyEnded.Set();
    if (start)
        KXThread::Start();
}

KXThread::~KXThread()
{
    KXThread::Stop();
    Join();

    // Stop leaves alone what was posted without ever starting.
    UnregisterForMainThreadMessages(/*pump=*/false);
}

int KXThread::MainThreadMessageManager_ProcessMainThreadMessage(int message, int64_t value)
{
    return ProcessMainThreadMessage(message, value);
}

bool KXThread::Start(int priority, bool restart, bool flag)
{
    m_nPriority = priority;
    if (GetRunning() && !restart)
        return true;

    // Needed even when `GetRunning` is false: a body that ended by itself is still to be joined,
    // and one that a timed `Stop` gave up on may still run.
    Stop();
    Join();
    m_bReturnValue = false;
    // `Stop` leaves the cancel state set, which would end the new body's waits at once.
    Cancel(false);
    if (!Setup() || !StartThread(priority, flag))
        return false;
    ++m_nRunCount;
    return true;
}

bool KXThread::StartThread(int priority, bool)
{
    const KXSingleLock lock(&m_Lock);
    pthread_t thread = 0;
    if (!s_CreateThread(thread, priority, StaticThread, this))
    {
        CLogHelper(LOG_CATEGORY_CORE, "KXThread::StartThread").Log("Error creating thread!");
        return false;
    }
    // The new thread is held at the lock until these lines are done. Otherwise a short body could
    // end first, and its cleared handle and end signal would be overwritten.
    m_BodyEnded.Reset();
    m_hThread = m_hUnjoined = thread;
    return true;
}

void* KXThread::StaticThread(void* object)
{
    auto* self = static_cast<KXThread*>(object);

    // The starter holds the lock until it has stored the handle.
    self->m_Lock.Lock();
    self->m_Lock.Unlock();

    // Fetched before the body, so that the thread uses nothing of the object after `m_BodyEnded`
    // is set.
    const EndFunction end = self->EndThreadFuncPtr();
    self->m_bReturnValue = self->Thread();
    self->CleanupThread(pthread_self());
    // Cleared before the waiters are interrupted, so a later `WaitCheckingCancel` returns at once,
    // and before the end signal, so whoever that wakes finds `GetRunning` false.
    self->m_hThread = 0;
    self->InterruptWaiters();
    self->m_BodyEnded.Set();
    end();
    return nullptr;
}

void KXThread::EndThread()
{
    pthread_exit(nullptr);
}

bool KXThread::Thread()
{
    m_CancelEvent.Wait();
    return true;
}

bool KXThread::Stop(int milliseconds)
{
    if (m_nRunCount < 1)
        return true;
    if (!m_bCancel)
        Cancel(true);

    // A subclass's destructor stops with the stored time, and its members go as soon as that returns: this Stop
    // waits for the body however long it takes, and the stored time only marks when it says so.
    if (milliseconds == kStoredTimeout)
    {
        // With a stored time of 500, the message comes after about 500 ms and the wait goes on
        // without limit. A negative time, the default, skips the message.
        if (m_hThread != 0 && m_nTimeout >= 0 && !WaitForBody(m_nTimeout))
            CLogHelper(LOG_CATEGORY_CORE, "KXThread::Stop")
                .Log("Thread (handle=%x) exceeded timeout=%d MS, waiting for it to end",
                     static_cast<int64_t>(m_hThread.load()), m_nTimeout);
        milliseconds = kNoTimeout;
    }

    if (WaitForBody(milliseconds))
    {
        Join();
    }
    else
    {
        // Only the handle is given up: `GetRunning` turns false while the thread runs on.
        CLogHelper(LOG_CATEGORY_CORE, "KXThread::Stop")
            .Log("Hard killing thread (handle=%x), it exceeded timeout=%d MS",
                 static_cast<int64_t>(m_hThread.exchange(0)), milliseconds);
        InterruptWaiters();
    }

    UnregisterForMainThreadMessages(m_bPumpMainThreadMessagesOnStop);
    // The result is handed out once; a second `Stop` without a new start gives false.
    return m_bReturnValue.exchange(false);
}

bool KXThread::WaitForBody(int milliseconds)
{
    // The first wait takes the full time, later ones the short interval. With 100 and an interval
    // of 20, `GetAllowHardKill` is asked at about 100, 120 and 140 ms, until it allows giving up
    // or the body ends.
    for (unsigned time = ToEventTime(milliseconds); !m_BodyEnded.Wait(time);
         time = static_cast<unsigned>(std::max(m_nWaitForStopLoopSleepMS, 1)))
    {
        if (GetAllowHardKill())
            return false;
    }
    return true;
}

// Once joined, the thread has left this module's code for good, so the module may be unloaded.
void KXThread::Join()
{
    // Waits before taking the lock, because the ending thread needs it in `InterruptWaiters`; the
    // other order would deadlock.
    m_BodyEnded.Wait();
    const KXSingleLock lock(&m_Lock);
    // The exchange under the lock lets only one caller join, as a thread may be joined just once.
    if (const pthread_t thread = std::exchange(m_hUnjoined, 0))
        pthread_join(thread, nullptr);
}

bool KXThread::Cancel(bool cancel)
{
    m_bCancel = cancel;
    if (cancel)
    {
        m_CancelEvent.Set();
        InterruptWaiters();
    }
    else
    {
        m_CancelEvent.Reset();
    }
    return true;
}

void KXThread::WaitUntilFinished()
{
    // Does not wait for a body that `Stop` gave up on, since its handle is already 0.
    if (GetRunning())
        m_BodyEnded.Wait();
}

void KXThread::WaitCheckingCancel(int milliseconds, KXEvent* event)
{
    Waiter waiter{event ? event : &m_CancelEvent, false};
    {
        const KXSingleLock lock(&m_Lock);
        // Checked under the lock that `InterruptWaiters` takes. A cancel is thus either seen here
        // or finds the waiter in the list.
        if (m_hThread == 0 || m_bCancel)
            return;
        m_aryWaiters.push_back(&waiter);
    }
    waiter.event->WaitUnless(ToEventTime(milliseconds), waiter.interrupted);

    const KXSingleLock lock(&m_Lock);
    // The waiter lives on this stack, so it must leave the list before the return.
    std::erase(m_aryWaiters, &waiter);
}

void KXThread::InterruptWaiters()
{
    const KXSingleLock lock(&m_Lock);
    for (Waiter* waiter : m_aryWaiters)
    {
        waiter->interrupted = true;
        waiter->event->Wake();
    }
}

int KXThread::PostToMainThread(int message, int64_t value)
{
    IMainThreadMessageManager* manager = GetMainThreadMessageManager(/*create=*/false);
    return manager ? manager->Post(this, message, value) : 0;
}

int KXThread::PumpMainThreadMessages()
{
    IMainThreadMessageManager* manager = GetMainThreadMessageManager(/*create=*/false);
    return manager ? manager->Pump(this) : 0;
}

void KXThread::UnregisterForMainThreadMessages(bool pump)
{
    // Pending posts are delivered while the object is still registered.
    if (pump)
        PumpMainThreadMessages();
    if (IMainThreadMessageManager* manager = GetMainThreadMessageManager(/*create=*/false))
        manager->Unregister(this);
}

bool KXThread::SetPriority(int priority)
{
    const int present = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // Tries the best value to learn whether the thread may raise its priority, then restores the
    // present one, so that a failure of the final call leaves the thread as it was.
    const bool privileged = s_SetNiceValueOfCallingThread(kBestNiceValue);
    if (privileged)
        s_SetNiceValueOfCallingThread(present);
    return s_SetNiceValueOfCallingThread(GetNiceValue(priority, privileged));
}

bool KXThread::s_SetNiceValueOfCallingThread(int value)
{
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), value) == 0;
}

// Only `THREAD_PRIORITY_TIME_CRITICAL` gets real-time scheduling; the others differ just by the
// nice value, which `SetPriority` sets from within the thread.
void KXThread::s_SetThreadAttributeScheduler(pthread_attr_t* attributes, int priority)
{
    const bool realTime = priority == THREAD_PRIORITY_TIME_CRITICAL;
    sched_param parameters{};
    // `SCHED_OTHER` requires 0 here and `SCHED_RR` at least 1.
    parameters.sched_priority = realTime ? 1 : 0;
    // Without this the new thread inherits its creator's scheduling and ignores the attributes.
    pthread_attr_setinheritsched(attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(attributes, realTime ? SCHED_RR : SCHED_OTHER);
    pthread_attr_setschedparam(attributes, &parameters);
}

bool KXThread::s_CreateThread(pthread_t& thread, int priority, void* (*entry)(void*), void* argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    s_SetThreadAttributeScheduler(&attributes, priority);
    // Real-time scheduling can be refused for lack of privilege; the second try uses default
    // attributes, so the thread still starts.
    const bool created = pthread_create(&thread, &attributes, entry, argument) == 0 ||
                         pthread_create(&thread, nullptr, entry, argument) == 0;
    pthread_attr_destroy(&attributes);
    return created;
}
