#pragma once

#include <atomic>
#include <pthread.h>

// A recursive lock. It needs no code to be built or destroyed, so a static one works at any time of a module's life.
class KXLock
{
public:
    constexpr KXLock() = default;
    KXLock(const KXLock&) = delete;
    KXLock& operator=(const KXLock&) = delete;

    void Lock()
    {
        pthread_mutex_lock(&m_Mutex);
        m_nLockCount.store(GetLockCount() + 1, std::memory_order_relaxed);
        m_Owner.store(pthread_self(), std::memory_order_relaxed);
    }

    void Unlock()
    {
        m_nLockCount.store(GetLockCount() - 1, std::memory_order_relaxed);
        pthread_mutex_unlock(&m_Mutex);
    }

    int GetLockCount() const { return m_nLockCount.load(std::memory_order_relaxed); }

    // The thread that locked last, also after it has unlocked.
    pthread_t GetOwner() const { return m_Owner.load(std::memory_order_relaxed); }

private:
    pthread_mutex_t m_Mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
    std::atomic<int> m_nLockCount = 0;
    std::atomic<pthread_t> m_Owner = 0;
};

// Holds a lock for a scope. With a null lock it does nothing.
class KXSingleLock
{
public:
    explicit KXSingleLock(KXLock* lock) : m_pLock(lock)
    {
        if (m_pLock)
            m_pLock->Lock();
    }

    ~KXSingleLock()
    {
        if (m_pLock)
            m_pLock->Unlock();
    }

    KXSingleLock(const KXSingleLock&) = delete;
    KXSingleLock& operator=(const KXSingleLock&) = delete;

private:
    KXLock* m_pLock;
};

struct KXGlobals
{
    // One for each module.
    static inline constinit KXLock s_Lock;
};
