#pragma once

#include "tests/support/Process.h"

#include <filesystem>
#include <sched.h>
#include <thread>

namespace test
{

// The lowest processor that this thread may run on.
inline int GetFirstProcessor()
{
    cpu_set_t usable;
    sched_getaffinity(0, sizeof usable, &usable);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (CPU_ISSET(cpu, &usable))
            return cpu;
    }
    return 0;
}

// Confines the calling thread, and the threads it starts, to its first processor.
class PinnedToOneProcessor
{
public:
    PinnedToOneProcessor()
    {
        sched_getaffinity(0, sizeof m_Usual, &m_Usual);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(GetFirstProcessor(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~PinnedToOneProcessor() { sched_setaffinity(0, sizeof m_Usual, &m_Usual); }
    PinnedToOneProcessor(const PinnedToOneProcessor&) = delete;
    PinnedToOneProcessor& operator=(const PinnedToOneProcessor&) = delete;

private:
    cpu_set_t m_Usual;
};

// The threads of this process. The first thread started can bring one of a sanitizer's own, which this counts.
inline size_t CountThreads()
{
    static const bool kStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)kStarted;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

// The program's encode of a WAVE file, on all processors or pinned to one by `taskset`.
inline Outcome EncodeWithProgram(bool pinned, const std::string& input, const std::string& output,
                                 const Command& options = {})
{
    Command command = {BuiltPath("orvane"), "encode", "--quiet", "--force", input, output};
    if (pinned)
        command.insert(command.begin(), {"taskset", "-c", std::to_string(GetFirstProcessor())});
    command.insert(command.end(), options.begin(), options.end());
    return Run(command);
}

} // namespace test
