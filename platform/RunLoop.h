#pragma once

#include "platform/Export.h"

#include <cstdint>
#include <functional>

namespace platform
{

// The one event loop of the process. The main thread runs it; everything but RunOnce may be called from any thread.
// It needs no display. Handlers may run it again from within, and may post, start and stop anything.
class PLATFORM_API RunLoop
{
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;
    static constexpr TimerId kNoTimer = 0;
    static constexpr int kForever = -1;

    // Something besides tasks and timers that the loop serves. Both operations answer whether they did anything.
    class Source
    {
    public:
        // The loop wakes when this becomes readable; -1 for none.
        virtual int GetDescriptor() const = 0;
        virtual bool DispatchEvent() = 0;
        // Work that gains from being put off, such as painting. It waits for a pause, but never for long.
        virtual bool DispatchDeferred() = 0;

    protected:
        ~Source() = default;
    };

    RunLoop() = delete;

    // Tasks run in the order of posting, never within this call. `owner` is a key for Cancel and is not dereferenced.
    static void Post(Task task, const void* owner = nullptr);
    // Runs in place of the next sleep that has no time limit, which is when a modal loop would wait for the user.
    static void PostWhenIdle(Task task, const void* owner = nullptr);
    // Drops the owner's waiting tasks. A module must leave no task and no timer behind when it is unloaded.
    static void Cancel(const void* owner);

    // A repeating timer; an interval below 1 is 1. Missed ticks are not made up, and a timer does not fire while its
    // own handler is running.
    static TimerId StartTimer(int milliseconds, Task tick);
    // Does nothing for a timer that is not running.
    static void StopTimer(TimerId timer);

    // Delivers one event, task or tick, sleeping until there is one. False when the time ran out first or the loop was
    // told to quit.
    static bool RunOnce(int timeoutMilliseconds = kForever);

    // While set, RunOnce answers false at once, so that every nested loop unwinds.
    static void SetQuitting(bool quitting);
    static bool IsQuitting();

    // The source must stay alive until it is replaced. Null removes it.
    static void SetSource(Source* source);
    // Makes a sleeping loop ask its source again.
    static void Wake();

    // The clock of the timers, in milliseconds. It follows the monotonic clock unless it is frozen, and can be moved
    // ahead, so that a test neither sleeps nor depends on the machine's speed.
    static int64_t Now();
    static void AdvanceClock(int milliseconds);
    static void FreezeClock(bool frozen);
};

} // namespace platform
