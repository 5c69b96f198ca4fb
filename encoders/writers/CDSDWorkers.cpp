/*
 * Runs queued tasks on a fixed set of threads, each taking every n-th part of every task. Give
 * appends to the queue and wakes the threads; a task leaves the front once all threads are past
 * it, and that is what WaitFor and the destructor wait for. One lock guards the queue, the
 * counters and the ending flag, but is released while parts run.
 */
#include "encoders/writers/CDSDWorkers.h"

#include <algorithm>
#include <system_error>

CDSDWorkers::CDSDWorkers(size_t threads)
{
    // The threads wait for the lock until their number is known.
    const std::lock_guard lock(m_Lock);
    try
    {
        m_aryThreads.reserve(threads);
        while (m_aryThreads.size() < threads)
            m_aryThreads.emplace_back([this, thread = m_aryThreads.size()] { Work(thread); });
    }
    catch (const std::exception&)
    {
        // The threads made so far do the work.
    }
    // Sized by the threads really made, because Work takes its stride from this.
    m_aryNextTasks.resize(m_aryThreads.size());
}

CDSDWorkers::~CDSDWorkers()
{
    {
        std::unique_lock lock(m_Lock);
        m_TaskDone.wait(lock, [this] { return m_Tasks.empty(); });
        m_bEnding = true;
    }
    m_TaskGiven.notify_all();
    for (std::thread& thread : m_aryThreads)
        thread.join();
}

uint64_t CDSDWorkers::Give(std::function<void(size_t)> task, size_t parts)
{
    uint64_t number = 0;
    {
        const std::lock_guard lock(m_Lock);
        m_Tasks.push_back({std::move(task), parts});
        number = m_nFirstTask + m_Tasks.size() - 1;
    }
    m_TaskGiven.notify_all();
    return number;
}

void CDSDWorkers::WaitFor(uint64_t task)
{
    std::unique_lock lock(m_Lock);
    // Tasks leave only from the front, so a first number above this one means that all earlier
    // tasks are done too.
    m_TaskDone.wait(lock, [&] { return m_nFirstTask > task; });
}

void CDSDWorkers::Work(size_t thread)
{
    std::unique_lock lock(m_Lock);
    const size_t threads = m_aryNextTasks.size();
    while (true)
    {
        uint64_t& next = m_aryNextTasks[thread];
        m_TaskGiven.wait(lock, [&] { return m_bEnding || next < m_nFirstTask + m_Tasks.size(); });
        if (next >= m_nFirstTask + m_Tasks.size())
            return;

        // A reference into the queue lasts until the task leaves it, which waits for this thread.
        const Task& task = m_Tasks[next - m_nFirstTask];
        lock.unlock();
        // With 3 threads and 8 parts, thread 1 does parts 1, 4 and 7.
        for (size_t part = thread; part < task.parts; part += threads)
            task.work(part);
        lock.lock();

        ++next;
        bool done = false;
        // The slowest thread decides: with next tasks 3, 4 and 3 and a first task of 2, task 2
        // leaves and task 3 stays.
        while (!m_Tasks.empty() && *std::ranges::min_element(m_aryNextTasks) > m_nFirstTask)
        {
            m_Tasks.pop_front();
            ++m_nFirstTask;
            done = true;
        }
        if (done)
            m_TaskDone.notify_all();
    }
}
