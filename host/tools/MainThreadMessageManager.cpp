/*
 * Queues messages and hands them to their callbacks one at a time, from a run loop task or on a
 * thread that pumps. One mutex guards the queue, the list of deliveries and the scheduled flag. It
 * is released while a handler runs; meanwhile the entry in the list of deliveries keeps other
 * threads away from that callback. The end of each delivery wakes the threads that wait in Pump or
 * Unregister.
 */
#include "host/tools/MainThreadMessageManager.h"

#include "platform/RunLoop.h"

#include <algorithm>
#include <utility>

MainThreadMessageManager::~MainThreadMessageManager()
{
    // A posted task captures this object, so it must not stay behind in the run loop.
    platform::RunLoop::Cancel(this);
}

int MainThreadMessageManager::Post(Callback* callback, int message, int64_t value)
{
    if (!callback)
        return 0;

    const Lock lock(m_Mutex);
    m_Queue.push_back({callback, message, value});
    ScheduleDelivery();
    return 1;
}

int MainThreadMessageManager::Pump(Callback* callback)
{
    Lock lock(m_Mutex);
    for (int count = 0;; ++count)
    {
        // Checked anew for each message, since Deliver releases the lock. A delivery on this same
        // thread does not count, or a handler that pumps its own callback would wait for itself.
        m_Delivered.wait(lock, [&] { return !GetBusyElsewhere(callback); });
        const auto next = std::find_if(m_Queue.begin(), m_Queue.end(),
                                       [&](const Message& message) { return message.callback == callback; });
        if (next == m_Queue.end())
            return count;
        Deliver(lock, next);
    }
}

void MainThreadMessageManager::Unregister(Callback* callback)
{
    Lock lock(m_Mutex);
    m_Delivered.wait(lock, [&] {
        // Erasing inside the condition repeats it after each wake, so messages posted during the
        // wait go too. Afterwards no other thread is in the handler, and the callback may be
        // destroyed.
        std::erase_if(m_Queue, [&](const Message& message) { return message.callback == callback; });
        return !GetBusyElsewhere(callback);
    });
}

// At most one task waits in the run loop, so nothing piles up there when no one runs it.
void MainThreadMessageManager::ScheduleDelivery()
{
    if (!m_Queue.empty() && !std::exchange(m_bScheduled, true))
        platform::RunLoop::Post([this] { DeliverNext(); }, this);
}

void MainThreadMessageManager::DeliverNext()
{
    Lock lock(m_Mutex);
    // Cleared first, or Deliver could not schedule a task for the next message.
    m_bScheduled = false;

    // A thread that is pumping a callback takes all of its messages.
    const auto next = std::find_if(m_Queue.begin(), m_Queue.end(),
                                   [&](const Message& message) { return !GetBusyElsewhere(message.callback); });
    if (next != m_Queue.end())
        Deliver(lock, next);
}

void MainThreadMessageManager::Deliver(Lock& lock, const std::deque<Message>::iterator& position)
{
    // Copied because erasing invalidates the position.
    const Message message = *position;
    m_Queue.erase(position);
    const auto delivery = m_Deliveries.insert(m_Deliveries.end(), {message.callback, pthread_self()});

    // Before the call, as the handler may run a modal loop.
    ScheduleDelivery();

    lock.unlock();
    message.callback->MainThreadMessageManager_ProcessMainThreadMessage(message.number, message.value);
    lock.lock();

    m_Deliveries.erase(delivery);
    m_Delivered.notify_all();
}

bool MainThreadMessageManager::GetBusyElsewhere(const Callback* callback) const
{
    return std::any_of(m_Deliveries.begin(), m_Deliveries.end(), [&](const Delivery& delivery) {
        return delivery.callback == callback && !pthread_equal(delivery.thread, pthread_self());
    });
}
