/*
 * Builds a waitable flag from a mutex and a condition variable. `Wait` and `WaitUnless` share the
 * loop in `WaitLocked`, which expects the mutex to be held; `Set` and `Wake` broadcast to end or
 * recheck it.
 */
#include "core/threads/KXEvent.h"

#include "core/app/Platform.h"

#include <ctime>

namespace
{

timespec GetDeadline(unsigned milliseconds)
{
    constexpr int64_t kNanosecondsPerSecond = 1000 * kNanosecondsPerMillisecond;
    // An absolute time, so spurious wakeups do not lengthen the wait. A deadline of 3,200,000,000
    // ns becomes 3 s and 200,000,000 ns.
    const int64_t deadline = GetNanoCountEx() + milliseconds * kNanosecondsPerMillisecond;
    return {deadline / kNanosecondsPerSecond, deadline % kNanosecondsPerSecond};
}

} // namespace

KXEvent::~KXEvent()
{
    pthread_cond_destroy(&m_Condition);
    pthread_mutex_destroy(&m_Mutex);
}

void KXEvent::Set()
{
    pthread_mutex_lock(&m_Mutex);
    m_bSignalled = true;
    pthread_cond_broadcast(&m_Condition);
    pthread_mutex_unlock(&m_Mutex);
}

void KXEvent::Reset()
{
    pthread_mutex_lock(&m_Mutex);
    m_bSignalled = false;
    pthread_mutex_unlock(&m_Mutex);
}

bool KXEvent::Wait(unsigned milliseconds, bool reset)
{
    pthread_mutex_lock(&m_Mutex);
    WaitLocked(milliseconds, /*interrupted=*/false);
    // Read and cleared under one hold of the mutex, so a single waiter gets an auto-reset signal.
    const bool signalled = m_bSignalled;
    if (m_bAutoReset || reset)
        m_bSignalled = false;
    pthread_mutex_unlock(&m_Mutex);
    return signalled;
}

void KXEvent::WaitUnless(unsigned milliseconds, const std::atomic<bool>& interrupted)
{
    pthread_mutex_lock(&m_Mutex);
    WaitLocked(milliseconds, interrupted);
    pthread_mutex_unlock(&m_Mutex);
}

void KXEvent::WaitLocked(unsigned milliseconds, const std::atomic<bool>& interrupted)
{
    const timespec deadline = GetDeadline(milliseconds);
    while (!m_bSignalled && !interrupted)
    {
        if (milliseconds == kInfinite)
            pthread_cond_wait(&m_Condition, &m_Mutex);
        else if (pthread_cond_clockwait(&m_Condition, &m_Mutex, CLOCK_MONOTONIC, &deadline) != 0)
            return;
    }
}

void KXEvent::Wake()
{
    // Without the mutex, the broadcast could fall between a waiter's check of its flag and its
    // sleep, and be lost.
    pthread_mutex_lock(&m_Mutex);
    pthread_cond_broadcast(&m_Condition);
    pthread_mutex_unlock(&m_Mutex);
}
