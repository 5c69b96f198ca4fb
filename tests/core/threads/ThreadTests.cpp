/*
 * Exercises locks, events, worker threads, messages to the main thread, command targets with
 * timers, and the parallel loop. Worker and Target record what reaches them, and the tests compare
 * those records with the expected order. Deliveries on the main thread happen when a test turns
 * the run loop or stops the worker, so each test drives one of these before it looks at the
 * records. Timer tests freeze the shared clock, move it by hand and unfreeze it at the end,
 * because a frozen clock would carry over into later tests.
 */
#include "core/app/CLogHelper.h"
#include "core/app/KXProcess.h"
#include "core/services/ILogManager.h"
#include "core/services/Services.h"
#include "core/threads/CThreadParallelizer.h"
#include "core/threads/KXCmdTarget.h"
#include "core/threads/KXThread.h"
#include "core/threads/UsableProcessors.h"
#include "platform/RunLoop.h"
#include "tests/support/Host.h"
#include "tests/support/Process.h"

#include <gmock/gmock.h>
#include <latch>
#include <sys/resource.h>
#include <thread>

using platform::RunLoop;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace
{

class Worker : public KXThread
{
public:
    explicit Worker(std::function<bool(Worker&)> body) : m_Body(std::move(body)) {}
    // Stopping here, before the members are destroyed, keeps m_Body and m_aryReceived alive until
    // the thread has finished with them.
    ~Worker() override { Stop(); }

    std::vector<int64_t> m_aryReceived;
    std::function<void()> m_OnMessage = [] {};
    bool m_bSetupWorks = true;

protected:
    bool Setup() override { return m_bSetupWorks; }
    bool Thread() override { return m_Body(*this); }

    int ProcessMainThreadMessage(int message, int64_t value) override
    {
        // Both arguments are folded into one number, so message 1 with value 10 is stored as 11.
        // It is recorded before the handler runs, so a handler that delivers further messages
        // cannot upset the order.
        m_aryReceived.push_back(message + value);
        m_OnMessage();
        return 0;
    }

private:
    std::function<bool(Worker&)> m_Body;
};

bool WaitForCancel(Worker& worker)
{
    // A wait of -1 has no time limit, so on the worker's own thread it ends when the thread is
    // cancelled.
    worker.WaitCheckingCancel(-1);
    return worker.GetCancel();
}

class Target : public KXCmdTarget
{
public:
    using KXCmdTarget::KXCmdTarget;

    void OnCmd(const KXCmd& cmd) override
    {
        m_aryCommands.push_back(cmd.m_nCommand);
        // Runs a copy, because the handler may destroy this target and m_OnCmd with it. Running
        // the member itself would then destroy the function in the middle of its own call.
        if (const auto handler = m_OnCmd)
            handler(cmd);
    }

    void OnTimer(int id) override { m_aryTicks.push_back(id); }

    std::vector<int> m_aryCommands;
    std::vector<int> m_aryTicks;
    std::function<void(const KXCmd&)> m_OnCmd;
};

// While it lives, a new thread asks for a stack larger than the address space.
class NoRoomForThreads
{
public:
    NoRoomForThreads()
    {
        // Keeps the current defaults so that the destructor can put them back.
        pthread_getattr_default_np(&m_Usual);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t{1} << 60);
        // The default is shared by the whole process, so it affects any thread created without a
        // stack size of its own until the destructor restores it.
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }

    ~NoRoomForThreads()
    {
        pthread_setattr_default_np(&m_Usual);
        pthread_attr_destroy(&m_Usual);
    }

private:
    pthread_attr_t m_Usual;
};

void RunLoopDry()
{
    // RunOnce(0) does not wait and returns false once there is nothing left to handle.
    while (RunLoop::RunOnce(0))
        ;
}

std::vector<int> GetTicksAfter(Target& target, int milliseconds)
{
    // The first drain applies timer requests still queued from other threads before the clock
    // moves, so their intervals count from the present time. The second delivers the ticks that
    // have become due. The exchange empties the list, so each call returns its own ticks.
    RunLoopDry();
    RunLoop::AdvanceClock(milliseconds);
    RunLoopDry();
    return std::exchange(target.m_aryTicks, {});
}

TEST(KXLock, IsRecursiveAndExcludesOtherThreads)
{
    KXLock lock;
    int counter = 0;
    const auto count = [&] {
        for (int round = 0; round < 20000; ++round)
        {
            const KXSingleLock outer(&lock);
            {
                const KXSingleLock inner(&lock);
                const KXSingleLock none(nullptr);
                // The outer and inner guards account for the 2, and the guard on a null lock adds
                // nothing.
                ASSERT_EQ(lock.GetLockCount(), 2);
            }
            // The outer guard still holds the lock after the inner one is gone. The counter is a
            // plain int, so without exclusion between the two threads increments could be lost and
            // the total fall short of 2 * 20000.
            ++counter;
        }
    };
    std::thread other(count);
    count();
    other.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_EQ(lock.GetLockCount(), 0);
}

TEST(KXEvent, ClearsOnlyWhenAskedOrAutomatic)
{
    KXEvent manual;
    EXPECT_FALSE(manual.Wait(1));
    std::jthread setter([&] { manual.Set(); });
    // Set may come before or after this call. Waiting without a reset leaves the event set, so the
    // next wait succeeds as well and clears it, and the third finds it clear.
    EXPECT_TRUE(manual.Wait());
    EXPECT_TRUE(manual.Wait(0, /*reset=*/true));
    EXPECT_FALSE(manual.Wait(0));

    KXEvent automatic(/*autoReset=*/true);
    automatic.Set();
    EXPECT_TRUE(automatic.Wait());
    EXPECT_FALSE(automatic.Wait(0));
}

TEST(KXThread, StartsStopsAndRestarts)
{
    Worker worker(WaitForCancel);
    // Stopping a thread that never ran succeeds and must not leave a cancel behind.
    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.GetCancel());

    ASSERT_TRUE(worker.Start());
    // Starting a running thread succeeds without a second run, so the run count stays 1.
    ASSERT_TRUE(worker.Start());
    EXPECT_EQ(worker.GetRunCount(), 1);

    // Real-time scheduling is refused to most users, which must not keep the thread from starting.
    ASSERT_TRUE(worker.Start(THREAD_PRIORITY_TIME_CRITICAL, /*restart=*/true));
    EXPECT_EQ(worker.GetRunCount(), 2);
    EXPECT_TRUE(worker.GetRunning());
    EXPECT_FALSE(worker.GetCancel());

    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.GetRunning());
    // WaitForCancel returns true here, yet a run ended by Stop is expected to report false.
    EXPECT_FALSE(worker.GetReturnValue());
    EXPECT_TRUE(worker.GetCancel());

    // When Setup fails, Start fails too and the run is not counted.
    worker.m_bSetupWorks = false;
    EXPECT_FALSE(worker.Start());
    EXPECT_EQ(worker.GetRunCount(), 2);

    KXThread plain(/*start=*/true);
    EXPECT_TRUE(plain.GetRunning());
    EXPECT_TRUE(plain.Stop());
}

TEST(KXThread, WaitEndsOnTimeEventCancelOrTheEndOfTheBody)
{
    KXEvent never;
    KXEvent reached;
    Worker worker([&](Worker& self) {
        reached.Set();
        self.WaitCheckingCancel(-1, &never);
        return true;
    });
    // The worker has not been started, so even an unlimited wait must return at once.
    worker.WaitCheckingCancel(-1);

    worker.Start();
    // Called from the test's thread, this waits for the event as well as for the end of the body.
    // The event stays signalled afterwards.
    worker.WaitCheckingCancel(-1, &reached);
    EXPECT_TRUE(reached.GetSignalled());
    worker.WaitCheckingCancel(2, &never);
    EXPECT_TRUE(worker.GetRunning());
    EXPECT_TRUE(worker.Stop());

    Worker brief([](Worker&) { return true; });
    // The body may end before, during or after the start of the wait, and many rounds give each
    // timing a chance. Odd rounds also pass an event that is never set, so only the end of the
    // body can wake them.
    for (int round = 0; round < 200; ++round)
    {
        brief.Start();
        brief.WaitCheckingCancel(-1, round % 2 ? &never : nullptr);
        ASSERT_FALSE(brief.GetRunning());
        ASSERT_TRUE(brief.GetReturnValue());
    }
}

TEST(KXThread, ABodyThatOutlastsStopIsWaitedForByStartAndTheDestructor)
{
    KXEvent release(/*autoReset=*/true);
    std::atomic<int> finished = 0;
    auto worker = std::make_unique<Worker>([&](Worker& self) {
        // This wait takes no notice of a cancel, which is why Stop(1) runs out of time. The event
        // resets itself, so each of the two runs needs its own Set.
        release.Wait();
        // The cancel from Stop must still be in force here. If Start cleared it before the old
        // body had ended, this wait would never return.
        self.WaitCheckingCancel(-1);
        return ++finished > 0;
    });
    const auto releaseSoon = [&] {
        return std::jthread([&] {
            Sleep(20);
            release.Set();
        });
    };

    worker->Start();
    EXPECT_FALSE(worker->Stop(1));
    // A timed-out Stop already makes GetRunning false, although the body is still waiting for
    // release.
    EXPECT_FALSE(worker->GetRunning());

    const auto first = releaseSoon();
    // Start must wait for the first body before it begins the second run. The count is then
    // exactly 1, because the second body has no Set to release it yet.
    worker->Start();
    EXPECT_EQ(finished, 1);

    worker->SetTimeout(1);
    EXPECT_FALSE(worker->Stop(1));
    const auto second = releaseSoon();
    worker.reset();
    EXPECT_EQ(finished, 2);
}

// The members of a subclass go as soon as its destructor's Stop returns, so that Stop must not give up on the body.
TEST(KXThread, AStopWithTheStoredTimeoutWaitsForTheBody)
{
    class Lingering : public KXThread
    {
    public:
        Lingering(std::atomic<bool>& gone, std::atomic<bool>& late) : m_Gone(gone), m_Late(late) { SetTimeout(10); }
        ~Lingering() override
        {
            // m_Gone is set only after Stop returns. The body outlasts the 10 ms timeout by
            // sleeping 60 ms after the cancel, so it would see true if Stop gave up early. Both
            // flags belong to the test and outlive the object.
            Stop();
            m_Gone = true;
        }

    protected:
        bool Thread() override
        {
            WaitCheckingCancel(-1);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            m_Late = m_Gone.load();
            *m_pWritten = 1;
            return true;
        }

    private:
        std::atomic<bool>& m_Gone;
        std::atomic<bool>& m_Late;
        std::unique_ptr<int> m_pWritten = std::make_unique<int>(0);
    };

    const test::Host host;
    GetLogManager()->SetCategories(LOG_CATEGORY_CORE);
    std::atomic<bool> gone = false;
    std::atomic<bool> late = false;
    auto thread = std::make_unique<Lingering>(gone, late);
    thread->Start();
    testing::internal::CaptureStderr();
    thread.reset();
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("exceeded timeout=10 MS"));
    EXPECT_TRUE(gone);
    EXPECT_FALSE(late);
}

TEST(KXThread, PriorityChangesOnlyTheCallingThread)
{
    // On Linux the nice value belongs to a single thread, and gettid picks the one that runs the
    // lambda.
    const auto getNiceValue = [] { return getpriority(PRIO_PROCESS, gettid()); };
    const int before = getNiceValue();
    Worker worker([&](Worker& self) {
        self.SetPriority(THREAD_PRIORITY_LOWEST);
        return getNiceValue() >= 17;
    });
    worker.Start();
    EXPECT_TRUE(worker.Stop());
    EXPECT_EQ(getNiceValue(), before);
}

TEST(MainThreadMessages, ArriveInOrderByTheRunLoopOrByStop)
{
    Worker worker([](Worker& self) {
        return !KXProcess::GetInMainThread() && self.PostToMainThread(1, 10) && self.PostToMainThread(2, 1LL << 40);
    });
    // Before a Host exists and before the worker has started, a post returns 0, and nothing from
    // it turns up in the list later.
    EXPECT_EQ(worker.PostToMainThread(1), 0);

    const test::Host host;
    worker.m_OnMessage = [] { EXPECT_TRUE(KXProcess::GetInMainThread()); };
    worker.Start();
    while (worker.m_aryReceived.size() < 2)
        RunLoop::RunOnce();
    worker.Start(THREAD_PRIORITY_NORMAL, /*restart=*/true);
    // The loop has not run since the restart, so Stop itself has to deliver the second pair. The
    // value 1LL << 40 shows that more than 32 bits get through.
    EXPECT_TRUE(worker.Stop());
    EXPECT_THAT(worker.m_aryReceived, ElementsAre(11, 2 + (1LL << 40), 11, 2 + (1LL << 40)));

    // With pumping turned off, Stop discards what the body posted: even a drained loop leaves the
    // count at 4.
    worker.SetPumpMainThreadMessagesOnStop(false);
    worker.Start();
    worker.Stop();
    RunLoopDry();
    EXPECT_EQ(worker.m_aryReceived.size(), 4u);
}

TEST(MainThreadMessages, AHandlerMayStopItsThreadOrRunTheLoop)
{
    const test::Host host;
    Worker worker([](Worker& self) { return self.PostToMainThread(1) && self.PostToMainThread(2); });
    // Each handler re-enters delivery from inside a delivery, once through Stop and once through
    // the loop.
    for (const auto& handler : std::initializer_list<std::function<void()>>{[&] { worker.Stop(); }, RunLoopDry})
    {
        worker.m_aryReceived.clear();
        worker.m_OnMessage = handler;
        worker.Start();
        worker.WaitUntilFinished();
        // Both messages are queued by now, and this loop ends as soon as one has arrived. Message
        // 2 must therefore come in during the same RunOnce as message 1.
        while (worker.m_aryReceived.empty())
            RunLoop::RunOnce();
        EXPECT_THAT(worker.m_aryReceived, ElementsAre(1, 2));
    }
}

TEST(MainThreadMessages, AreNeitherLostNorDeliveredLateWhenAnotherThreadStopsTheWorker)
{
    const test::Host host;
    std::atomic<bool> done = false;
    const std::jthread owner([&] {
        for (int round = 0; round < 100; ++round)
        {
            const auto worker = std::make_unique<Worker>([](Worker& self) {
                for (int message = 0; message < 4; ++message)
                    self.PostToMainThread(message);
                return true;
            });
            // Giving up the processor inside the handler makes it likelier that Stop on the
            // owner's thread overlaps a delivery by the main loop.
            worker->m_OnMessage = [] { std::this_thread::yield(); };
            worker->Start();
            worker->Stop();
            // All four must be in when Stop returns, whichever thread delivered them. The worker
            // is destroyed at the end of the round, so a later delivery would reach a dead object.
            EXPECT_THAT(worker->m_aryReceived, ElementsAre(0, 1, 2, 3));
        }
        done = true;
    });
    while (!done)
        RunLoop::RunOnce(1);
}

TEST(KXCmdTarget, DispatchesOnlyOnItsOwnerAndOnlyWhileValid)
{
    Target target(/*create=*/false);
    target.Post(1);
    // Send dispatches at once even though the target has not been created, while the Post before
    // it is dropped. That is why the list starts with 2.
    target.Send(2);
    target.CreateTarget();
    target.m_OnCmd = [&](const KXCmd& cmd) {
        if (cmd.m_nCommand == 3)
            target.Post(static_cast<int>(cmd.m_nParam3));
    };
    std::jthread([&] {
        target.Post(3, 0, 0, 5);
        target.Post(4);
        // Pump called from a thread that does not own the target dispatches nothing, so 3 and 4
        // stay queued.
        target.Pump();
    }).join();
    EXPECT_THAT(target.m_aryCommands, ElementsAre(2));

    // A single turn also delivers 5, which the handler for 3 posts while the queue is being
    // pumped.
    RunLoop::RunOnce(0);
    EXPECT_THAT(target.m_aryCommands, ElementsAre(2, 3, 4, 5));
}

TEST(KXCmdTarget, AFilterLeavesDropsOrDispatches)
{
    struct Filter final : IKXCmdTarget::IPumpFilter
    {
        bool GetPump(const KXCmd& cmd) override { return cmd.m_nCommand != 1; }
        bool GetDispatch(const KXCmd& cmd) override { return cmd.m_nCommand != 2; }
    } filter;

    Target target;
    for (const int command : {1, 2, 3})
        target.Post(command);
    // Command 1 is refused by GetPump and stays queued, 2 is taken out but dropped by GetDispatch,
    // and 3 is dispatched.
    target.Pump(&filter);
    target.KXCmdTargetEvents_OnTimer(7);
    EXPECT_THAT(target.m_aryCommands, ElementsAre(3));
    // The pump's own timer id empties the queue instead of reaching OnTimer, so the waiting 1
    // arrives and the ticks still hold only 7.
    target.KXCmdTargetEvents_OnTimer(KXCmdTarget::kPumpTimerId);
    EXPECT_THAT(target.m_aryCommands, ElementsAre(3, 1));
    EXPECT_THAT(target.m_aryTicks, ElementsAre(7));
}

TEST(KXCmdTarget, AHandlerMayDestroyItFromANestedPump)
{
    RunLoop::FreezeClock(true);
    auto target = std::make_unique<Target>();
    int handled = 0;
    // The handler for 1 pumps again, which dispatches 2, and the handler for 2 destroys the target
    // with both pumps still on the stack. Neither may touch it afterwards, and 3 is never handled.
    target->m_OnCmd = [&](const KXCmd&) { ++handled == 1 ? target->Pump() : target.reset(); };
    target->SetTimer(1, 10);
    for (const int command : {1, 2, 3})
        target->Post(command);
    RunLoopDry();
    EXPECT_EQ(handled, 2);

    RunLoop::AdvanceClock(10);
    // The timer must have gone with the target, so nothing is due even after its 10 ms have
    // passed.
    EXPECT_FALSE(RunLoop::RunOnce(0));
    RunLoop::FreezeClock(false);
}

TEST(KXCmdTarget, TimerRequestsTakeEffectInTheOrderMade)
{
    RunLoop::FreezeClock(true);
    Target target;
    target.SetTimer(1, 10);
    // Setting the same id again replaces the timer: nothing ticks at 49 ms and one tick comes at
    // 50.
    target.SetTimer(1, 50);
    EXPECT_THAT(GetTicksAfter(target, 49), IsEmpty());
    EXPECT_THAT(GetTicksAfter(target, 1), ElementsAre(1));

    std::jthread([&] {
        target.SetTimer(1, 10);
        target.KillTimer(1);
        target.KillTimer(2);
        // Set then kill leaves timer 1 off, while kill then set leaves timer 2 on. An interval of
        // 0 must not keep firing while the clock stands still, or RunLoopDry would never end.
        target.SetTimer(2, 0);
    }).join();
    EXPECT_THAT(GetTicksAfter(target, 1), ElementsAre(2));
    // The timer repeats, but one jump of 100 ms brings a single tick.
    EXPECT_THAT(GetTicksAfter(target, 100), ElementsAre(2));

    std::jthread([&] { target.SetTimer(2, 10); }).join();
    // The request from the other thread may still be queued, and this later kill must win over it.
    target.KillTimer(2);
    EXPECT_THAT(GetTicksAfter(target, 100), IsEmpty());
    EXPECT_THAT(target.m_aryCommands, IsEmpty());
    RunLoop::FreezeClock(false);
}

struct Iterations final : IThreadParallelizerWorker
{
    void ProcessIteration(int index, int threadIndex) override
    {
        // Each participant appends to its own list, so no lock is needed. An index above 3 makes
        // at() throw.
        indexesByThread.at(threadIndex).push_back(index);
        if (meeting)
            meeting->arrive_and_wait();
    }

    // Creates four empty lists, since an int does not convert implicitly to an inner vector.
    std::vector<std::vector<int>> indexesByThread{4};
    std::latch* meeting = nullptr;
};

TEST(CThreadParallelizer, ProcessesEveryIndexOnce)
{
    struct Case
    {
        int threads, first, last;
    };
    // Covers a negative start, zero threads, a single index, an empty range (3 to 2) and a range
    // that ends at INT_MAX.
    for (const auto [threads, first, last] :
         {Case{4, -5, 5000}, {0, 1, 9}, {4, 3, 3}, {4, 3, 2}, {4, INT_MAX - 9, INT_MAX}})
    {
        Iterations iterations;
        CThreadParallelizer(threads).Process(&iterations, first, last);

        std::vector<int> done;
        for (const auto& indexes : iterations.indexesByThread)
            done.insert(done.end(), indexes.begin(), indexes.end());
        std::sort(done.begin(), done.end());
        std::vector<int> expected;
        // A 64-bit index can step past INT_MAX and end the loop, where an int would overflow.
        for (int64_t index = first; index <= last; ++index)
            expected.push_back(static_cast<int>(index));
        EXPECT_EQ(done, expected);
        if (threads < 2 || first == last)
        {
            EXPECT_EQ(iterations.indexesByThread[0], expected);
        }
    }
}

TEST(Threads, ThatCannotBeCreatedFailAStartButNotALoop)
{
    const test::Host host;
    GetLogManager()->SetCategories(LOG_CATEGORY_CORE);
    Worker worker(WaitForCancel);
    Iterations iterations;
    testing::internal::CaptureStderr();
    {
        const NoRoomForThreads full;
        EXPECT_FALSE(worker.Start());
        CThreadParallelizer(2).Process(&iterations, 0, 2);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("KXThread::StartThread: Error creating thread!"));
    EXPECT_THAT(log, HasSubstr("CThreadParallelizer::Process: Error creating thread!"));
    // The helper could not be created, so participant 1, running on the calling thread, handled
    // the whole range in order.
    EXPECT_THAT(iterations.indexesByThread[1], ElementsAre(0, 1, 2));
    EXPECT_FALSE(worker.GetRunning());
    EXPECT_EQ(worker.GetRunCount(), 0);
    // The usual defaults are back once the inner block ends, and the failed attempt must not stop
    // the same worker from starting now.
    EXPECT_TRUE(worker.Start() && worker.Stop());
}

TEST(CThreadParallelizer, RunsItsParticipantsSideBySide)
{
    std::latch meeting(3);
    Iterations iterations;
    iterations.meeting = &meeting;
    // Each iteration blocks until three have arrived, so the call returns only if three
    // participants run at the same time. The fourth finds no index left.
    CThreadParallelizer(4).Process(&iterations, 0, 2);
    using testing::SizeIs;
    EXPECT_THAT(iterations.indexesByThread, ElementsAre(SizeIs(1), SizeIs(1), SizeIs(1), IsEmpty()));
}

} // namespace

TEST(GetUsableProcessorCount, CountsTheAffinityMaskNotTheMachine)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> allowed;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor)
        if (CPU_ISSET(processor, &all))
            allowed.push_back(processor);
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(GetUsableProcessorCount(), static_cast<int>(allowed.size()));

    // The mask is the calling thread's, so narrowing it on a thread of the test's own leaves the others alone.
    std::vector<int> counts;
    std::thread([&] {
        // With a single allowed processor both sizes are 1, and the expected counts are 1 and 1.
        for (size_t size : {size_t{1}, std::min<size_t>(2, allowed.size())})
        {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (size_t index = 0; index < size; ++index)
                CPU_SET(allowed[index], &some);
            // A refused mask adds no count, so the comparison below then fails on the length of
            // the list.
            if (sched_setaffinity(0, sizeof some, &some) == 0)
                counts.push_back(GetUsableProcessorCount());
        }
    }).join();
    EXPECT_THAT(counts, ElementsAre(1, std::min<int>(2, static_cast<int>(allowed.size()))));
}
