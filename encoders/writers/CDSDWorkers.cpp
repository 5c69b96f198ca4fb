#include "encoders/writers/CDSDWorkers.h"

#include <system_error>

CDSDWorkers::CDSDWorkers(size_t threads)
{
    try
    {
        m_aryThreads.reserve(threads);
        while (m_aryThreads.size() < threads)
            m_aryThreads.emplace_back([this] { Work(); });
    }
    catch (const std::exception&)
    {
        // The threads made so far do the work.
    }
}

CDSDWorkers::~CDSDWorkers()
{
    Wait();
    {
        const std::lock_guard lock(m_Lock);
        m_bEnding = true;
    }
    m_PartsWaiting.notify_all();
    for (std::thread& thread : m_aryThreads)
        thread.join();
}

void CDSDWorkers::Start(std::function<void(size_t)> task, size_t parts)
{
    {
        const std::lock_guard lock(m_Lock);
        m_Task = std::move(task);
        m_nParts = parts;
        m_nNextPart = 0;
        m_nUnfinished = parts;
    }
    m_PartsWaiting.notify_all();
}

void CDSDWorkers::Wait()
{
    std::unique_lock lock(m_Lock);
    m_TaskDone.wait(lock, [this] { return m_nUnfinished == 0; });
}

void CDSDWorkers::Work()
{
    std::unique_lock lock(m_Lock);
    while (true)
    {
        m_PartsWaiting.wait(lock, [this] { return m_bEnding || m_nNextPart < m_nParts; });
        if (m_nNextPart >= m_nParts)
            return;
        const size_t part = m_nNextPart++;
        lock.unlock();
        m_Task(part);
        lock.lock();
        if (--m_nUnfinished == 0)
            m_TaskDone.notify_all();
    }
}
