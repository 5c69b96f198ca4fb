/*
 * Runs the process's one loop: tasks and timers are queued under a mutex, and RunOnce carries out
 * one piece of work on the calling thread. DispatchOne takes tasks, the source's events and timers
 * in turn, then deferred work; when there is nothing to do, Sleep polls for a wake, the source or
 * the next timer. Timers follow a clock that can be shifted or frozen, while timeouts and the
 * deferral limit follow real time. Changes are made before Wake is called, so that the woken loop
 * finds them.
 */
#include "platform/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <vector>

namespace platform
{
namespace
{

constexpr int kLongestDeferralMs = 30;

struct PostedTask
{
    RunLoop::Task run;
    const void* owner = nullptr;
};

struct Timer
{
    RunLoop::Task tick;
    int interval = 0;
    int64_t due = 0;
    bool firing = false;
};

int64_t MonotonicMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// No task is run or destroyed under the mutex: what it captured may call back into the loop.
struct Loop
{
    std::mutex mutex;
    std::deque<PostedTask> tasks;
    std::deque<PostedTask> idleTasks;
    std::map<RunLoop::TimerId, std::shared_ptr<Timer>> timers;
    RunLoop::TimerId lastTimer = RunLoop::kNoTimer;
    int64_t clockOffset = 0;
    std::optional<int64_t> frozenAt;

    std::atomic<RunLoop::Source*> source = nullptr;
    std::atomic<bool> quitting = false;
    std::atomic<int> wakeDescriptor = -1;

    size_t turn = 0;
    int64_t lastDeferred = 0;

    int64_t Now() const { return frozenAt.value_or(MonotonicMilliseconds()) + clockOffset; }

    // The caller holds the mutex. Timers that are ticking are passed over, so a loop run from
    // within a tick doesn't enter the same tick again. Of timers due at the same time, the one
    // started first wins.
    std::shared_ptr<Timer> NextTimer() const
    {
        std::shared_ptr<Timer> next;
        for (const auto& [id, timer] : timers)
        {
            if (!timer->firing && (!next || timer->due < next->due))
                next = timer;
        }
        return next;
    }
};

// Never destroyed: static destructors of other modules and detached threads may still call it.
Loop& TheLoop()
{
    static Loop* const loop = new Loop;
    return *loop;
}

bool DispatchEvent(Loop& loop)
{
    RunLoop::Source* source = loop.source;
    return source && source->DispatchEvent();
}

bool DispatchDeferred(Loop& loop)
{
    // Noted even if there turns out to be nothing to do, or every pass after the limit would ask
    // the source again.
    loop.lastDeferred = MonotonicMilliseconds();
    RunLoop::Source* source = loop.source;
    return source && source->DispatchDeferred();
}

bool RunFirst(Loop& loop, std::deque<PostedTask>& tasks)
{
    std::unique_lock lock(loop.mutex);
    if (tasks.empty())
        return false;
    // Taken out of the queue before it runs, so a nested loop goes on with the next task. It is
    // destroyed on return, when the mutex is already free.
    const PostedTask task = std::move(tasks.front());
    tasks.pop_front();
    lock.unlock();
    task.run();
    return true;
}

bool DispatchTask(Loop& loop)
{
    return RunFirst(loop, loop.tasks);
}

bool DispatchTimer(Loop& loop)
{
    std::unique_lock lock(loop.mutex);
    // Sharing ownership keeps the timer alive if its own tick stops it.
    const std::shared_ptr<Timer> timer = loop.NextTimer();
    const int64_t now = loop.Now();
    if (!timer || timer->due > now)
        return false;
    // Moves to the next multiple of the interval that is still ahead, so missed ticks become one.
    // Due at 100 with an interval of 30 and run at 175, it is next due at 100 + 3 * 30 = 190.
    timer->due += ((now - timer->due) / timer->interval + 1) * timer->interval;
    timer->firing = true;
    lock.unlock();
    timer->tick();
    lock.lock();
    timer->firing = false;
    lock.unlock();
    return true;
}

// The kinds of work take turns, so that a flood of one cannot starve another.
bool DispatchOne(Loop& loop)
{
    if (MonotonicMilliseconds() - loop.lastDeferred > kLongestDeferralMs && DispatchDeferred(loop))
    {
        // Counts the limit from the end of the deferred work, so that slow work doesn't make
        // itself overdue at once.
        loop.lastDeferred = MonotonicMilliseconds();
        return true;
    }
    static constexpr bool (*kKinds[])(Loop&) = {DispatchTask, DispatchEvent, DispatchTimer};
    for (size_t tried = 0; tried < std::size(kKinds); ++tried)
    {
        // The counter outlives the call: after a task has run, the next call tries events first.
        if (kKinds[loop.turn++ % std::size(kKinds)](loop))
            return true;
    }
    return DispatchDeferred(loop);
}

void Sleep(Loop& loop, int64_t limit)
{
    {
        const std::lock_guard lock(loop.mutex);
        // While the clock is frozen, waiting brings no timer nearer, so only a wake or the source
        // ends the sleep early.
        if (const std::shared_ptr<Timer> timer = loop.NextTimer(); timer && !loop.frozenAt)
        {
            const int64_t untilDue = std::max<int64_t>(timer->due - loop.Now(), 0);
            limit = limit < 0 ? untilDue : std::min(limit, untilDue);
        }
    }
    const RunLoop::Source* source = loop.source;
    // poll ignores an entry with descriptor -1, which stands in when there is no source.
    pollfd watched[] = {{loop.wakeDescriptor, POLLIN, 0}, {source ? source->GetDescriptor() : -1, POLLIN, 0}};
    eventfd_t wakes = 0;
    // Reading resets the counter, so many wakes cost one pass. A wake that came before poll is
    // still counted and ends it at once.
    if (poll(watched, std::size(watched), static_cast<int>(limit)) > 0 && watched[0].revents)
        eventfd_read(loop.wakeDescriptor, &wakes);
}

} // namespace

void RunLoop::Post(Task task, const void* owner)
{
    const std::lock_guard lock(TheLoop().mutex);
    TheLoop().tasks.push_back({std::move(task), owner});
    Wake();
}

void RunLoop::PostWhenIdle(Task task, const void* owner)
{
    const std::lock_guard lock(TheLoop().mutex);
    TheLoop().idleTasks.push_back({std::move(task), owner});
    Wake();
}

void RunLoop::Cancel(const void* owner)
{
    Loop& loop = TheLoop();
    // Declared before the lock, so the dropped tasks are destroyed after the mutex is released. A
    // task that has already begun is no longer in a queue and runs to its end.
    std::vector<PostedTask> dropped;
    const std::lock_guard lock(loop.mutex);
    for (std::deque<PostedTask>* tasks : {&loop.tasks, &loop.idleTasks})
    {
        const auto first = std::stable_partition(tasks->begin(), tasks->end(),
                                                 [owner](const PostedTask& task) { return task.owner != owner; });
        std::move(first, tasks->end(), std::back_inserter(dropped));
        tasks->erase(first, tasks->end());
    }
}

RunLoop::TimerId RunLoop::StartTimer(int milliseconds, Task tick)
{
    Loop& loop = TheLoop();
    // At least 1, because DispatchTimer divides by the interval.
    const int interval = std::max(milliseconds, 1);
    const std::lock_guard lock(loop.mutex);
    loop.timers[++loop.lastTimer] = std::make_shared<Timer>(Timer{std::move(tick), interval, loop.Now() + interval});
    Wake();
    return loop.lastTimer;
}

void RunLoop::StopTimer(TimerId timer)
{
    Loop& loop = TheLoop();
    // Outlives the lock, so the tick is destroyed without the mutex. An unknown timer leaves it
    // empty.
    decltype(loop.timers)::node_type stopped;
    const std::lock_guard lock(loop.mutex);
    stopped = loop.timers.extract(timer);
}

bool RunLoop::RunOnce(int timeoutMilliseconds)
{
    Loop& loop = TheLoop();
    if (loop.wakeDescriptor < 0)
        loop.wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    const int64_t deadline = MonotonicMilliseconds() + timeoutMilliseconds;
    while (!loop.quitting)
    {
        // Idle tasks get their turn only in a call without a time limit, and only when no other
        // work was found.
        if (DispatchOne(loop) || (timeoutMilliseconds < 0 && RunFirst(loop, loop.idleTasks)))
            return true;
        const int64_t left = deadline - MonotonicMilliseconds();
        if (timeoutMilliseconds >= 0 && left <= 0)
            break;
        Sleep(loop, timeoutMilliseconds < 0 ? kForever : left);
    }
    return false;
}

void RunLoop::SetQuitting(bool quitting)
{
    TheLoop().quitting = quitting;
    Wake();
}

bool RunLoop::IsQuitting()
{
    return TheLoop().quitting;
}

void RunLoop::SetSource(Source* source)
{
    TheLoop().source = source;
    Wake();
}

void RunLoop::Wake()
{
    if (const int descriptor = TheLoop().wakeDescriptor; descriptor >= 0)
        eventfd_write(descriptor, 1);
}

int64_t RunLoop::Now()
{
    Loop& loop = TheLoop();
    const std::lock_guard lock(loop.mutex);
    return loop.Now();
}

void RunLoop::AdvanceClock(int milliseconds)
{
    Loop& loop = TheLoop();
    const std::lock_guard lock(loop.mutex);
    loop.clockOffset += milliseconds;
    Wake();
}

void RunLoop::FreezeClock(bool frozen)
{
    Loop& loop = TheLoop();
    const std::lock_guard lock(loop.mutex);
    // Read before the state changes, so that the clock goes on without a jump. Frozen at 1000 and
    // released at a monotonic 1500, it gets an offset of -500 and continues from 1000.
    const int64_t now = loop.Now(), monotonic = MonotonicMilliseconds();
    loop.frozenAt = frozen ? std::optional(monotonic) : std::nullopt;
    loop.clockOffset = now - monotonic;
    Wake();
}

} // namespace platform
