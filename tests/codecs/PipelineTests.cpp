/*
 * Tests OrderedPipeline, which hands jobs to workers and delivers the results in the order given,
 * on the caller's thread. The caller fills the job from GetNext, passes it on with Submit and ends
 * with Flush; Delivered records what arrives. Most tests repeat this for each plan in kPlans,
 * since the number of workers must not change the outcome.
 */
#include "codecs/OrderedPipeline.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

using codecs::OrderedPipeline;
using codecs::PipelinePlan;
using codecs::PlanPipeline;

namespace
{

struct Job
{
    uint64_t input = 0;
    uint64_t output = 0;
};

// Work of uneven length, so that later jobs often finish first.
uint64_t Churn(uint64_t input)
{
    uint64_t value = input;
    // Input 1 takes 2919 rounds and input 2 only 838, so the second job tends to overtake the
    // first.
    for (uint64_t i = 0; i < (input * 7919) % 5000; ++i)
        value = value * 6364136223846793005u + 1442695040888963407u;
    return value;
}

// Records the jobs delivered, and whether each came on the caller's thread.
struct Delivered
{
    // Records a job before it reports failure, so the one at failAt is still in the lists. With
    // the default of UINT64_MAX, no job of these tests fails.
    bool operator()(const Job& job)
    {
        inputs.push_back(job.input);
        outputs.push_back(job.output);
        onCaller = onCaller && std::this_thread::get_id() == caller;
        return job.input != failAt;
    }

    std::vector<uint64_t> inputs;
    std::vector<uint64_t> outputs;
    // Taken when the object is built, which therefore has to happen on the thread that drives the
    // pipeline.
    std::thread::id caller = std::this_thread::get_id();
    bool onCaller = true;
    uint64_t failAt = UINT64_MAX;
};

std::vector<uint64_t> Sequence(uint64_t count)
{
    std::vector<uint64_t> numbers;
    for (uint64_t i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

const PipelinePlan kPlans[] = {{}, {1, 2}, {3, 3}, {7, 14}};

} // namespace

TEST(OrderedPipeline, DeliversEveryJobInOrderOnTheCallersThreadWithAContextOfItsOwn)
{
    constexpr uint64_t kJobs = 300;
    for (const PipelinePlan& plan : kPlans)
    {
        Delivered delivered;
        // One flag for each context; a plan without workers still has one.
        std::vector<std::atomic<bool>> busy(std::max(plan.workers, 1));
        std::atomic<bool> shared = false;
        {
            // The reference makes the pipeline write to this object, where a copy would leave it
            // empty.
            OrderedPipeline<Job> pipeline(
                plan,
                [&](Job& job, int context) {
                    // exchange gives the previous value, so true means that another job is running
                    // with the same context.
                    shared = shared || busy[context].exchange(true);
                    job.output = Churn(job.input);
                    busy[context] = false;
                },
                std::ref(delivered));
            EXPECT_EQ(pipeline.GetContextCount(), busy.size());
            for (uint64_t i = 0; i < kJobs; ++i)
            {
                pipeline.GetNext()->input = i;
                ASSERT_TRUE(pipeline.Submit());
            }
            EXPECT_TRUE(pipeline.Flush());
        }
        EXPECT_EQ(delivered.inputs, Sequence(kJobs)) << plan.workers;
        // The outputs have to belong to their inputs, not just arrive in order.
        for (uint64_t i = 0; i < kJobs; ++i)
            EXPECT_EQ(delivered.outputs[i], Churn(i));
        EXPECT_TRUE(delivered.onCaller);
        EXPECT_FALSE(shared);
    }
}

TEST(OrderedPipeline, AFailedDeliveryStopsItAndDropsTheRest)
{
    for (const PipelinePlan& plan : kPlans)
    {
        Delivered delivered;
        delivered.failAt = 5;
        OrderedPipeline<Job> pipeline(
            plan, [](Job& job, int) { job.output = Churn(job.input); }, std::ref(delivered));
        uint64_t given = 0;
        // Ends at a null job or a refused Submit, whichever shows the failure first; the refused
        // job isn't counted.
        for (Job* job; given < 100 && (job = pipeline.GetNext()); ++given)
        {
            job->input = given;
            if (!pipeline.Submit())
                break;
        }
        // Bounds how late the failure may be noticed: with 3 jobs, at most 5 + 2 * 3 = 11 are
        // accepted.
        EXPECT_LE(given, 5 + 2 * plan.jobs);
        EXPECT_FALSE(pipeline.Flush());
        EXPECT_EQ(pipeline.GetNext(), nullptr);
        EXPECT_FALSE(pipeline.Submit());
        // Jobs 0 to 5, the last being the one that failed; later ones are dropped even if their
        // work was done.
        EXPECT_EQ(delivered.inputs, Sequence(6)) << plan.workers;
    }
}

TEST(OrderedPipeline, AnExceptionOfTheWorkComesOutOnTheCallersThreadInItsTurn)
{
    for (const PipelinePlan& plan : kPlans)
    {
        Delivered delivered;
        OrderedPipeline<Job> pipeline(
            plan,
            [](Job& job, int) {
                if (job.input == 3)
                    throw std::runtime_error("no room");
            },
            std::ref(delivered));
        // The exception may come out of the loop or only out of Flush, so both are inside the
        // macro.
        EXPECT_THROW(
            for (uint64_t i = 0; i < 50; ++i) {
                pipeline.GetNext()->input = i;
                pipeline.Submit();
            } pipeline.Flush(),
            std::runtime_error);
        EXPECT_TRUE(pipeline.GetFailed());
        // Job 3 threw, so 0 to 2 arrive before the exception and nothing after it.
        EXPECT_EQ(delivered.inputs, Sequence(3)) << plan.workers;
    }
}

TEST(OrderedPipeline, ItsEndDeliversWhatWasGivenAndEndsEveryWorker)
{
    for (const PipelinePlan& plan : kPlans)
    {
        Delivered delivered;
        // Watches the resource that the work captures. It expires only when the last copy of the
        // work is gone, so a worker that outlived the pipeline with one would show.
        std::weak_ptr<int> alive;
        {
            const auto resource = std::make_shared<int>();
            alive = resource;
            // There is no Flush, so the destructor has to deliver what is still pending.
            OrderedPipeline<Job> pipeline(
                plan, [resource](Job& job, int) { job.output = Churn(job.input); }, std::ref(delivered));
            for (uint64_t i = 0; i < 20; ++i)
            {
                pipeline.GetNext()->input = i;
                pipeline.Submit();
            }
        }
        EXPECT_EQ(delivered.inputs, Sequence(20)) << plan.workers;
        EXPECT_TRUE(alive.expired());
    }
}

TEST(OrderedPipeline, PlansAWorkerForEachProcessorWithinTheBudget)
{
    constexpr size_t kMiB = 1 << 20;
    // Two jobs for each processor, as far as the budget goes: 12 MiB hold 12 jobs of 1 MiB instead
    // of 16, and 30 MiB hold 3 of 10 MiB, which leaves work for 3 workers. Two of each remain even
    // if the budget holds none, one processor or fewer gets no worker and one job, and a job size
    // of 0 must not end in a division by zero.
    const struct
    {
        int processors;
        size_t jobBytes;
        size_t budget;
        int workers;
        size_t jobs;
    } cases[] = {{1, kMiB, 64 * kMiB, 0, 1},  {0, kMiB, 64 * kMiB, 0, 1},      {8, kMiB, 64 * kMiB, 8, 16},
                 {8, kMiB, 12 * kMiB, 8, 12}, {8, 10 * kMiB, 30 * kMiB, 3, 3}, {8, 100 * kMiB, kMiB, 2, 2},
                 {2, 0, kMiB, 2, 4}};
    for (const auto& plan : cases)
    {
        const PipelinePlan got = PlanPipeline(plan.processors, plan.jobBytes, plan.budget);
        EXPECT_EQ(got.workers, plan.workers) << plan.processors << " " << plan.jobBytes;
        EXPECT_EQ(got.jobs, plan.jobs) << plan.processors << " " << plan.jobBytes;
    }
}
