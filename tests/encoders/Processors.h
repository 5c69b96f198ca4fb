#pragma once

#include "tests/support/Process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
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

// Whether a thread of this process has begun to exit. A thread that has been joined stays listed for a moment, until
// the kernel takes it away, but it is exiting from before the join returned.
inline bool GetIsExiting(const std::filesystem::path& task)
{
    constexpr unsigned long kExiting = 0x4;
    std::ifstream file(task / "stat");
    std::string stat;
    std::getline(file, stat);
    // The fields after the name, which ends at the last parenthesis: state, parent, group, session, terminal,
    // terminal group, flags.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return true;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string skipped;
    unsigned long flags = kExiting;
    for (int field = 0; field < 6; ++field)
        fields >> skipped;
    fields >> flags;
    return (flags & kExiting) != 0;
}

// The threads of this process that are not exiting. The first thread started can bring one of a sanitizer's own,
// which this counts.
inline size_t CountThreads()
{
    static const bool kStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)kStarted;
    std::error_code gone;
    return static_cast<size_t>(std::ranges::count_if(std::filesystem::directory_iterator("/proc/self/task", gone),
                                                     [](const auto& task) { return !GetIsExiting(task.path()); }));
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
