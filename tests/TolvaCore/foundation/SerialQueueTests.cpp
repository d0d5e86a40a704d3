/*
 * Checks two serial queues that share the calls async, asyncAfter and sync. ThreadSerialQueue runs
 * jobs in real time, so its test needs a mutex and a condition variable; VirtualSerialQueue runs
 * them when the test moves its clock or calls sync. Both must keep the order of jobs and let a job
 * call sync on its own queue.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ThreadSerialQueue.h"
#include "foundation/VirtualSerialQueue.h"

namespace tolva {
namespace {

TEST(ThreadSerialQueue, RunsJobsOneAtATimeInOrderAndDelayedOnesWhenDue) {
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::string> ran;
    const auto record = [&](std::string name) {
        // The name is captured by value because the parameter is gone by the time the job runs.
        return [&, name] {
            std::lock_guard lock(mutex);
            ran.push_back(name);
            finished.notify_all();
        };
    };
    {
        ThreadSerialQueue queue;
        // Queued first but due 50 ms later, so it is expected after the fifty plain jobs.
        queue.asyncAfter(0.05, record("later"));
        for (int i = 0; i < 50; ++i) queue.async(record(std::to_string(i)));
        queue.asyncAfter(3600, record("never"));             // dropped with the queue
        queue.asyncAfter(1e12, record("beyond the clock"));  // so is a delay past the clock's range
        std::unique_lock lock(mutex);
        // Waiting releases the mutex, which the jobs need to record themselves. The expected 51
        // are the fifty plain jobs and "later".
        ASSERT_TRUE(finished.wait_for(lock, std::chrono::seconds(10), [&] { return ran.size() == 51; }));
    }
    // Counted again after the queue's destruction, which must not run the two jobs that are still
    // waiting.
    ASSERT_EQ(ran.size(), 51u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], std::to_string(i));
    EXPECT_EQ(ran.back(), "later");
}

TEST(VirtualSerialQueue, RunsEachJobWhenTheClockReachesIt) {
    VirtualSerialQueue queue;
    const Date start = queue.now();
    std::vector<std::pair<std::string, double>> ran;
    const auto record = [&](std::string name) {
        return [&, name] { ran.emplace_back(name, queue.now().secondsSince(start)); };
    };

    queue.asyncAfter(0.3, record("c"));
    queue.asyncAfter(0.1, [&] {
        ran.emplace_back("a", queue.now().secondsSince(start));
        queue.asyncAfter(0.1, record("b"));  // queued by a job, due before the target
    });
    queue.async(record("now"));
    // Runs what is due without moving the clock, so "now" is recorded at 0.
    queue.runDue();
    EXPECT_EQ(ran, (std::vector<std::pair<std::string, double>>{{"now", 0}}));
    // Job "a" runs at 0.1 s and queues "b" for 0.2 s, which this same call must still reach. Job
    // "c", due at 0.3 s, stays pending.
    queue.advance(0.25);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[1].first, "a");
    EXPECT_NEAR(ran[1].second, 0.1, 1e-6);
    EXPECT_EQ(ran[2].first, "b");
    EXPECT_NEAR(ran[2].second, 0.2, 1e-6);
    EXPECT_NEAR(queue.now().secondsSince(start), 0.25, 1e-6);
    EXPECT_EQ(queue.pendingCount(), 1u);
}

TEST(ThreadSerialQueue, SyncWaitsForEarlierJobsAndRunsAtOnceFromItsOwnJob) {
    ThreadSerialQueue queue;
    std::vector<std::string> ran;  // touched by the queue's jobs, then read after sync
    queue.async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ran.push_back("earlier");
    });
    queue.sync([&] {
        ran.push_back("sync");
        // Called from the queue's own job, so it must run in place; waiting for its turn would
        // deadlock.
        queue.sync([&] { ran.push_back("nested"); });
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"earlier", "sync", "nested"}));
}

TEST(VirtualSerialQueue, SyncRunsWhatIsDueUpToItsJobAndTakesJobsFromOtherThreads) {
    VirtualSerialQueue queue;
    std::vector<std::string> ran;
    // The join makes sure the job is queued before sync is called, which fixes the expected order.
    std::thread([&] { queue.async([&] { ran.push_back("from another thread"); }); }).join();
    queue.asyncAfter(5, [&] { ran.push_back("later"); });
    queue.sync([&] {
        ran.push_back("sync");
        queue.sync([&] { ran.push_back("nested"); });
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"from another thread", "sync", "nested"}));
    // The job due in 5 s is left, because sync does not move the clock forward to it.
    EXPECT_EQ(queue.pendingCount(), 1u);
}

}  // namespace
}  // namespace tolva
