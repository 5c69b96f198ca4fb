#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that take the tasks they are given in order, while the thread that gives them goes on. Each thread keeps to
// its own share of the parts of every task, so a part of one task always runs after the same part of the tasks before.
// They end with the object, which first waits for every task.
class CDSDWorkers
{
public:
    // As many threads as can be had, up to `threads`; perhaps none, which must be given no task.
    explicit CDSDWorkers(size_t threads);
    CDSDWorkers(const CDSDWorkers&) = delete;
    CDSDWorkers& operator=(const CDSDWorkers&) = delete;
    ~CDSDWorkers();

    size_t GetThreadCount() const { return m_aryThreads.size(); }

    // Has `task(part)` called once for each part from 0 to parts - 1, and answers the task's number: 0 for the first,
    // then 1, 2 and so on.
    uint64_t Give(std::function<void(size_t)> task, size_t parts);
    // Until that task and those before it are done.
    void WaitFor(uint64_t task);

private:
    struct Task
    {
        std::function<void(size_t)> work;
        size_t parts;
    };

    void Work(size_t thread);

    std::mutex m_Lock;
    std::condition_variable m_TaskGiven;
    std::condition_variable m_TaskDone;
    std::deque<Task> m_Tasks; // Those that some thread has still to do, the first numbered m_nFirstTask.
    uint64_t m_nFirstTask = 0;
    std::vector<uint64_t> m_aryNextTasks; // For each thread.
    bool m_bEnding = false;
    std::vector<std::thread> m_aryThreads;
};
