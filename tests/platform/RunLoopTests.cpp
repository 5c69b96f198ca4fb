/*
 * Checks posted tasks, timers, cancelling and quitting on a loop that is reached through static
 * functions only. The fixture freezes the clock, so timer tests move time with Pass and can expect
 * exact ticks. As the loop's state outlives a test, the tests stop their timers, cancel their
 * tasks and clear the quitting flag.
 */
#include "platform/RunLoop.h"

#include <gmock/gmock.h>
#include <thread>

using platform::RunLoop;
using testing::ElementsAre;

namespace
{

class RunLoopTest : public testing::Test
{
protected:
    RunLoopTest() { RunLoop::FreezeClock(true); }
    ~RunLoopTest() override { RunLoop::FreezeClock(false); }

    // Moves the clock first, then runs the loop until nothing is due any more.
    static void Pass(int milliseconds)
    {
        RunLoop::AdvanceClock(milliseconds);
        while (RunLoop::RunOnce(0))
            continue;
    }

    std::vector<int> m_Log;
};

TEST_F(RunLoopTest, TasksFromManyThreadsWakeTheLoopAndKeepTheirOrder)
{
    constexpr int kThreads = 4, kTasks = 500;
    std::vector<int> next(kThreads);
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
    {
        threads.emplace_back([&next, thread] {
            for (int task = 0; task < kTasks; ++task)
                RunLoop::Post([&next, thread, task] { EXPECT_EQ(next[thread]++, task); });
        });
    }
    // The tasks run inside RunOnce on this thread, so the counters need no lock.
    while (std::count(next.begin(), next.end(), kTasks) < kThreads)
        ASSERT_TRUE(RunLoop::RunOnce());
}

TEST_F(RunLoopTest, CancelDropsOnlyTheOwnersTasks)
{
    for (int task = 0; task < 4; ++task)
        RunLoop::Post([this, task] { m_Log.push_back(task); }, task % 2 ? this : nullptr);
    RunLoop::Cancel(this);
    Pass(0);
    EXPECT_THAT(m_Log, ElementsAre(0, 2));
}

TEST_F(RunLoopTest, TimersKeepTheirBeatAndDoNotMakeUpMissedTicks)
{
    int ticks = 0;
    const RunLoop::TimerId timer = RunLoop::StartTimer(100, [&] { ++ticks; });
    // The clock reaches 99, 100, 1150, 1199 and 1200. The jump to 1150 gives one tick, not ten,
    // and the next is due at 1200, still on the beat of 100.
    for (const int step : {99, 1, 1050, 49, 1})
    {
        Pass(step);
        m_Log.push_back(ticks);
    }
    RunLoop::StopTimer(timer);
    Pass(1000);
    EXPECT_THAT(m_Log, ElementsAre(0, 1, 2, 2, 3));
    EXPECT_EQ(ticks, 3);
}

TEST_F(RunLoopTest, ANestedLoopRunsOtherTimersButNotTheOneThatStartedIt)
{
    const RunLoop::TimerId other = RunLoop::StartTimer(15, [this] { m_Log.push_back(2); });
    RunLoop::TimerId nesting = RunLoop::kNoTimer;
    nesting = RunLoop::StartTimer(10, [&] {
        // At 10 this callback starts a nested loop that runs to 20. The other timer is due at 15
        // and logs 2; this one is due again at 20 but must wait for its own callback to end.
        m_Log.push_back(1);
        Pass(10);
        RunLoop::StopTimer(nesting);
        m_Log.push_back(3);
    });
    Pass(10);
    RunLoop::StopTimer(other);
    EXPECT_THAT(m_Log, ElementsAre(1, 2, 3));
}

TEST_F(RunLoopTest, AFloodOfTasksDoesNotStarveATimer)
{
    RunLoop::FreezeClock(false);
    bool ticked = false;
    const RunLoop::TimerId timer = RunLoop::StartTimer(0, [&] { ticked = true; });
    RunLoop::Task flood = [&] { RunLoop::Post(flood, this); };
    flood();
    while (!ticked)
        RunLoop::RunOnce();
    RunLoop::StopTimer(timer);
    // One flood task is still queued and refers to locals of this test.
    RunLoop::Cancel(this);
}

TEST_F(RunLoopTest, QuittingFromAnotherThreadEndsEveryNestedLoop)
{
    std::jthread quitter;
    RunLoop::Post([&] {
        quitter = std::jthread([] { RunLoop::SetQuitting(true); });
        while (RunLoop::RunOnce())
            continue;
    });
    EXPECT_TRUE(RunLoop::RunOnce());
    EXPECT_FALSE(RunLoop::RunOnce());
    // Joined before the flag is cleared, so that the thread cannot set it again afterwards.
    quitter.join();
    RunLoop::SetQuitting(false);
}

} // namespace
