/*
 * Declares the queue that brings messages to their callbacks, with the bookkeeping that keeps two
 * threads out of one handler. The private methods expect the mutex to be held, except DeliverNext,
 * which takes it.
 */
#pragma once

#include "core/services/IMainThreadMessageManager.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>

// A callback gets its messages in order and on one thread at a time. Its handler may post, pump and unregister.
class MainThreadMessageManager final : public IMainThreadMessageManager
{
public:
    ~MainThreadMessageManager();

    int Post(IMainThreadMessageManagerCallback* callback, int message, int64_t value) override;
    int Pump(IMainThreadMessageManagerCallback* callback) override;
    void Unregister(IMainThreadMessageManagerCallback* callback) override;

private:
    using Callback = IMainThreadMessageManagerCallback;
    using Lock = std::unique_lock<std::mutex>;

    struct Message
    {
        Callback* callback;
        int number;
        int64_t value;
    };

    struct Delivery
    {
        // The same callback can appear twice when its handler pumps, but then with the same
        // thread.
        Callback* callback;
        pthread_t thread;
    };

    void ScheduleDelivery();
    void DeliverNext();
    // Releases the lock for the call and holds it again on return, so iterators into the queue are
    // stale afterwards.
    void Deliver(Lock& lock, const std::deque<Message>::iterator& position);
    bool GetBusyElsewhere(const Callback* callback) const;

    std::mutex m_Mutex;
    std::condition_variable m_Delivered;
    std::deque<Message> m_Queue;
    // A list, as each delivery keeps an iterator to its entry while others come and go.
    std::list<Delivery> m_Deliveries;
    bool m_bScheduled = false;
};
