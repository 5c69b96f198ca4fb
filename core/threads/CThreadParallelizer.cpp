#include "core/threads/CThreadParallelizer.h"

#include "core/app/CLogHelper.h"
#include "core/threads/KXThread.h"

#include <algorithm>

namespace
{

struct Loop
{
    IThreadParallelizerWorker* worker;
    std::atomic<int64_t> next;
    int last;
    // Each loop's own: kept for all loops at once, the latest call would set the priority of the threads that an
    // earlier one still runs, which another caller may have started idle or urgent.
    int priority;

    void TakePart(int threadIndex)
    {
        for (int64_t index = next++; index <= last; index = next++)
            worker->ProcessIteration(static_cast<int>(index), threadIndex);
    }
};

int GetNiceValue(int priority)
{
    switch (priority)
    {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
        return 19;
    case THREAD_PRIORITY_NORMAL:
        return 0;
    case THREAD_PRIORITY_ABOVE_NORMAL:
        return -10;
    case THREAD_PRIORITY_HIGHEST:
        return -19;
    default:
        return 10;
    }
}

// Takes part in a loop on a thread of its own, and waits for that thread when it is destroyed.
class ExtraThread
{
public:
    ~ExtraThread()
    {
        if (m_bStarted)
            pthread_join(m_hThread, nullptr);
    }

    void Start(Loop& loop, int threadIndex)
    {
        m_pLoop = &loop;
        m_nThreadIndex = threadIndex;
        m_bStarted = KXThread::s_CreateThread(m_hThread, loop.priority, Run, this);
        if (!m_bStarted)
            CLogHelper(LOG_CATEGORY_CORE, "CThreadParallelizer::Process").Log("Error creating thread!");
    }

private:
    static void* Run(void* object)
    {
        const auto* self = static_cast<ExtraThread*>(object);
        if (self->m_pLoop->priority != THREAD_PRIORITY_TIME_CRITICAL)
            KXThread::s_SetNiceValueOfCallingThread(GetNiceValue(self->m_pLoop->priority));
        self->m_pLoop->TakePart(self->m_nThreadIndex);
        return nullptr;
    }

    Loop* m_pLoop = nullptr;
    int m_nThreadIndex = 0;
    pthread_t m_hThread = 0;
    bool m_bStarted = false;
};

} // namespace

CThreadParallelizer::CThreadParallelizer(int maximumThreads, bool) : m_nMaximumThreads(std::max(maximumThreads, 1)) {}

void CThreadParallelizer::Process(IThreadParallelizerWorker* worker, int first, int last, int priority)
{
    if (last < first)
        return;

    Loop loop{worker, first, last, priority};
    const int extraCount = static_cast<int>(std::min<int64_t>(int64_t{last} - first, m_nMaximumThreads - 1));
    std::vector<ExtraThread> extras(extraCount);
    for (int index = 0; index < extraCount; ++index)
        extras[index].Start(loop, index);
    loop.TakePart(extraCount);
}
