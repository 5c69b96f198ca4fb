#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace codecs
{

// How an encode splits: its workers and the jobs that may be in flight at once.
struct PipelinePlan
{
    int workers = 0;
    size_t jobs = 1;
};

// A worker for each processor the process may use and none when it has one, with up to two jobs each, as many as
// `budgetBytes` holds of jobs of `jobBytes` (at least two when there are workers). No more workers than jobs.
inline PipelinePlan PlanPipeline(int processors, size_t jobBytes, size_t budgetBytes)
{
    if (processors <= 1)
        return {};
    const size_t jobs = std::clamp(budgetBytes / std::max<size_t>(jobBytes, 1), size_t{2}, 2 * size_t(processors));
    return {static_cast<int>(std::min(jobs, size_t(processors))), jobs};
}

// Runs jobs on worker threads and hands each back to the caller's thread in the order in which it was given, so that
// the result is the same whatever the number of workers. Without workers a job runs on the caller's thread when it is
// given. Jobs are reused: the caller fills the one that GetNext gives, then submits it.
//
// `work(job, context)` runs on a worker, with a context number below GetContextCount() that no other job running at
// the same time has; it must not touch anything the caller's thread uses. `deliver(job)` runs on the caller's thread;
// its false, or an exception of either, stops the pipeline: jobs not yet delivered are then dropped unworked, and the
// exception goes on from the call that delivers it.
//
// The destructor waits for the jobs given and delivers them, as they would have been without workers, then ends the
// workers: none outlives the pipeline.
template <class Job>
class OrderedPipeline
{
public:
    OrderedPipeline(PipelinePlan plan, std::function<void(Job&, int)> work, std::function<bool(Job&)> deliver)
        : m_Work(std::move(work)), m_Deliver(std::move(deliver)), m_arySlots(plan.workers > 0 ? plan.jobs : 1)
    {
        m_aryWorkers.reserve(plan.workers);
        try
        {
            for (int context = 0; context < plan.workers; ++context)
                m_aryWorkers.emplace_back([this, context] { RunWorker(context); });
        }
        catch (const std::system_error&)
        {
            // The threads that did start do the work.
        }
    }

    ~OrderedPipeline()
    {
        try
        {
            Flush();
        }
        catch (...)
        {}
        {
            const std::lock_guard lock(m_Mutex);
            m_bStopping = true;
        }
        m_WorkGiven.notify_all();
        for (std::thread& worker : m_aryWorkers)
            worker.join();
    }

    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    int GetContextCount() const { return std::max(static_cast<int>(m_aryWorkers.size()), 1); }
    bool GetFailed() const { return m_bFailed; }

    // The job to fill next, once the oldest has been delivered if every job is in flight. Null after a failure.
    Job* GetNext()
    {
        if (m_nGiven - m_nDelivered == m_arySlots.size())
            DeliverOldest();
        return m_bFailed ? nullptr : &m_arySlots[m_nGiven % m_arySlots.size()].job;
    }

    // Gives the job that GetNext answered, and delivers those that have finished. False after a failure.
    bool Submit()
    {
        if (m_bFailed)
            return false;
        if (m_aryWorkers.empty())
        {
            Slot& slot = m_arySlots[m_nGiven++ % m_arySlots.size()];
            Run(slot, 0);
            slot.bDone = true;
            DeliverOldest();
            return !m_bFailed;
        }

        {
            const std::lock_guard lock(m_Mutex);
            ++m_nGiven;
        }
        m_WorkGiven.notify_one();
        while (m_nDelivered < m_nGiven && GetDone(m_nDelivered))
            DeliverOldest();
        return !m_bFailed;
    }

    // Waits for every job given and delivers it. False after a failure.
    bool Flush()
    {
        while (m_nDelivered < m_nGiven)
            DeliverOldest();
        return !m_bFailed;
    }

private:
    struct Slot
    {
        Job job;
        bool bDone = false;
        std::exception_ptr pError;
    };

    void Run(Slot& slot, int context)
    {
        try
        {
            m_Work(slot.job, context);
        }
        catch (...)
        {
            slot.pError = std::current_exception();
        }
    }

    void RunWorker(int context)
    {
        std::unique_lock lock(m_Mutex);
        for (;;)
        {
            m_WorkGiven.wait(lock, [this] { return m_bStopping || m_nTaken < m_nGiven; });
            if (m_nTaken == m_nGiven)
                return;
            Slot& slot = m_arySlots[m_nTaken++ % m_arySlots.size()];
            const bool skip = m_bFailed;
            lock.unlock();
            if (!skip)
                Run(slot, context);
            lock.lock();
            slot.bDone = true;
            m_JobDone.notify_one();
        }
    }

    bool GetDone(uint64_t job)
    {
        const std::lock_guard lock(m_Mutex);
        return m_arySlots[job % m_arySlots.size()].bDone;
    }

    // Waits for the oldest job given and delivers it, unless the pipeline has failed.
    void DeliverOldest()
    {
        Slot& slot = m_arySlots[m_nDelivered % m_arySlots.size()];
        {
            std::unique_lock lock(m_Mutex);
            m_JobDone.wait(lock, [&slot] { return slot.bDone; });
            slot.bDone = false;
            ++m_nDelivered;
        }

        if (m_bFailed)
            return;
        try
        {
            if (slot.pError)
                std::rethrow_exception(std::exchange(slot.pError, nullptr));
            if (!m_Deliver(slot.job))
                SetFailed();
        }
        catch (...)
        {
            SetFailed();
            throw;
        }
    }

    void SetFailed()
    {
        const std::lock_guard lock(m_Mutex);
        m_bFailed = true;
    }

    std::function<void(Job&, int)> m_Work;
    std::function<bool(Job&)> m_Deliver;
    std::vector<Slot> m_arySlots; // Job n is in slot n modulo their count.

    std::mutex m_Mutex;
    std::condition_variable m_WorkGiven;
    std::condition_variable m_JobDone;
    uint64_t m_nGiven = 0;     // Written by the caller under the lock.
    uint64_t m_nTaken = 0;     // By the workers, under the lock.
    uint64_t m_nDelivered = 0; // By the caller, under the lock.
    bool m_bFailed = false;    // By the caller, under the lock.
    bool m_bStopping = false;
    std::vector<std::thread> m_aryWorkers;
};

} // namespace codecs
