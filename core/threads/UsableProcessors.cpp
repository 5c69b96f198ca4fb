/*
 * Counts the processors in the affinity mask, or asks the standard library when the mask cannot be
 * read.
 */
#include "core/threads/UsableProcessors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int GetUsableProcessorCount()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) == 0)
        return std::max(CPU_COUNT(&processors), 1);
    // hardware_concurrency answers 0 where the count is unknown.
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}
