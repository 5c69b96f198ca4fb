#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that run the parts of one task at a time while the thread that started it goes on. They end with the object,
// which first waits for the task.
class CDSDWorkers
{
public:
    // As many threads as can be had, up to `threads`; perhaps none.
    explicit CDSDWorkers(size_t threads);
    CDSDWorkers(const CDSDWorkers&) = delete;
    CDSDWorkers& operator=(const CDSDWorkers&) = delete;
    ~CDSDWorkers();

    size_t GetThreadCount() const { return m_aryThreads.size(); }

    // Calls `task(part)` once for each part from 0 to parts - 1, spread over the threads. The task before must be
    // waited for.
    void Start(std::function<void(size_t)> task, size_t parts);
    // Until every part of the task has run. At once when there is none.
    void Wait();

private:
    void Work();

    std::mutex m_Lock;
    std::condition_variable m_PartsWaiting;
    std::condition_variable m_TaskDone;
    std::function<void(size_t)> m_Task;
    size_t m_nParts = 0;
    size_t m_nNextPart = 0;
    size_t m_nUnfinished = 0;
    bool m_bEnding = false;
    std::vector<std::thread> m_aryThreads;
};
