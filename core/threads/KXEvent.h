#pragma once

#include <atomic>
#include <pthread.h>

// A state that threads can wait for. An auto-reset event is cleared by the `Wait` that it ends.
class KXEvent
{
public:
    static constexpr unsigned kInfinite = 0xFFFFFFFF;

    explicit KXEvent(bool autoReset = false) : m_bAutoReset(autoReset) {}
    ~KXEvent();
    KXEvent(const KXEvent&) = delete;
    KXEvent& operator=(const KXEvent&) = delete;

    void Set();
    void Reset();
    bool GetSignalled() const { return m_bSignalled; }

    // True when the event was signalled in time. With `reset` it is clear afterwards.
    bool Wait(unsigned milliseconds = kInfinite, bool reset = false);

private:
    friend class KXThread;

    // Waits for the signal or for `interrupted`, which is read again at every `Wake`, and clears nothing.
    void WaitUnless(unsigned milliseconds, const std::atomic<bool>& interrupted);
    void WaitLocked(unsigned milliseconds, const std::atomic<bool>& interrupted);
    void Wake();

    pthread_mutex_t m_Mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t m_Condition = PTHREAD_COND_INITIALIZER;
    std::atomic<bool> m_bSignalled = false;
    const bool m_bAutoReset;
};
