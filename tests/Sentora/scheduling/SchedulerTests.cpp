/*
 * Checks the code that runs work later: schedulers that run a task after a delay, and a periodic
 * loop and a debouncer built on top of them. Nearly all of it runs on a manual scheduler, whose
 * time moves only in advance(), so due times can be compared as exact numbers without waiting. The
 * last test uses the boot clock and the Qt event loop, and therefore checks order and lower bounds
 * instead of exact times.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <vector>

#include "scheduling/BootClockScheduler.h"
#include "scheduling/Debouncer.h"
#include "scheduling/ManualScheduler.h"
#include "scheduling/PeriodicLoop.h"

namespace sentora {
namespace {

TEST(ManualScheduler, RunsTasksInDueOrderThenInOrderAdded) {
    ManualScheduler scheduler;
    std::vector<std::pair<int, double>> ran;
    // Makes a task that logs its number and the time it ran. The number is captured by value,
    // because the parameter is gone by the time the task runs.
    auto record = [&](int task) { return [&, task] { ran.emplace_back(task, scheduler.uptime()); }; };
    scheduler.after(2, record(1));
    scheduler.after(1, record(2));
    scheduler.after(1, record(3));
    auto cancelled = scheduler.after(0.5, record(4));
    cancelled.cancel();

    scheduler.advance(1.5);
    // Tasks 2 and 3 are both due at 1 and keep the order they were added in. They see the time 1.0
    // at which they fell due, not the 1.5 that advance() ends on.
    EXPECT_EQ(ran, (std::vector<std::pair<int, double>>{{2, 1.0}, {3, 1.0}}));
    EXPECT_DOUBLE_EQ(scheduler.uptime(), 1.5);
    scheduler.advance(0.5);
    EXPECT_EQ(ran.back(), std::pair(1, 2.0));
    EXPECT_FALSE(cancelled.isPending());
}

TEST(ManualScheduler, TasksScheduledWhileAdvancingRunWhenTheyFallInside) {
    ManualScheduler scheduler;
    std::vector<double> times;
    scheduler.after(1, [&] {
        times.push_back(scheduler.uptime());
        scheduler.after(1, [&] { times.push_back(scheduler.uptime()); });
        // Due at 1 + 5 = 6, beyond the advance to 3, so it does not run. The one above is due at 1
        // + 1 = 2 and does.
        scheduler.after(5, [&] { times.push_back(scheduler.uptime()); });
    });
    scheduler.advance(3);
    EXPECT_EQ(times, (std::vector<double>{1, 2}));
    // The wall clock starts at 1'700'000'000 and moves along with the uptime.
    EXPECT_DOUBLE_EQ(scheduler.now().secondsSince(tolva::Date{1'700'000'000.0}), 3);
}

TEST(PeriodicLoop, WaitsFirstDelayThenPeriodAfterEachPass) {
    ManualScheduler scheduler;
    std::vector<double> passes;
    auto loop = PeriodicLoop::start(scheduler, 30, 3600, [&] { passes.push_back(scheduler.uptime()); });
    scheduler.advance(29);
    EXPECT_TRUE(passes.empty());
    // Reaches 30 + 7200 = 7230 exactly: a pass due at the very end of an advance still runs.
    scheduler.advance(1 + 3600 * 2);
    EXPECT_EQ(passes, (std::vector<double>{30, 3630, 7230}));
    loop->cancel();
    scheduler.advance(10'000);
    EXPECT_EQ(passes.size(), 3u);
}

TEST(PeriodicLoop, SlowPassDelaysTheNextAndNeverOverlaps) {
    ManualScheduler scheduler;
    std::vector<double> starts;
    PeriodicLoop::Done pending;
    auto loop = PeriodicLoop::start(scheduler, 0, 10, [&](PeriodicLoop::Done done) {
        starts.push_back(scheduler.uptime());
        // Keeping the completion holds the pass open, as a pass with slow work would.
        pending = std::move(done);
    });
    scheduler.advance(100);
    EXPECT_EQ(starts, (std::vector<double>{0}));  // still waiting for its first pass to end
    pending();
    pending();  // a second call of the same completion changes nothing
    // The pass ended at 100, so the next starts at 100 + 10 = 110. The period counts from the end
    // of a pass, and the starts missed meanwhile are not made up.
    scheduler.advance(10);
    EXPECT_EQ(starts, (std::vector<double>{0, 110}));
}

TEST(PeriodicLoop, EndsWithItsOwner) {
    ManualScheduler scheduler;
    int passes = 0;
    auto loop = PeriodicLoop::start(scheduler, 1, 1, [&] { ++passes; });
    scheduler.advance(2);
    // Destroying the loop stops it without a call to cancel(). Passes ran at 1 and 2 only.
    loop.reset();
    scheduler.advance(5);
    EXPECT_EQ(passes, 2);
}

// Five changes within a second give one run two seconds after the last; a change every second
// for a minute still runs at the longest wait, and the next burst starts its wait afresh.
TEST(Debouncer, RunsOnceAfterTheLastRequestButNeverLaterThanTheLongestWait) {
    ManualScheduler scheduler;
    std::vector<double> ran;
    {
        Debouncer debouncer(scheduler, 2, 30, [&] { ran.push_back(scheduler.uptime()); });
        // The requests come at 0, 0.2, 0.4, 0.6 and 0.8, and each puts the run off again. It
        // happens at 0.8 + 2 = 2.8.
        for (int change = 0; change < 5; ++change) {
            debouncer.request();
            scheduler.advance(0.2);
        }
        scheduler.advance(10);
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_NEAR(ran[0], 2.8, 1e-9);

        const double start = scheduler.uptime();
        // A request each second never leaves the two quiet seconds, so only the longest wait lets
        // a run through, at 30. The request made right after that run opens a new wait, which ends
        // at 60.
        for (int second = 0; second < 60; ++second) {
            debouncer.request();
            scheduler.advance(1);
        }
        ASSERT_EQ(ran.size(), 3u);
        EXPECT_NEAR(ran[1], start + 30, 1e-9);
        EXPECT_NEAR(ran[2], start + 60, 1e-9);

        debouncer.request();
        debouncer.cancel();
        scheduler.advance(5);
        EXPECT_EQ(ran.size(), 3u);
        debouncer.request();
    }
    // Gone with a run pending: nothing runs.
    scheduler.advance(5);
    EXPECT_EQ(ran.size(), 3u);
}

TEST(BootClockScheduler, RunsDueTasksInOrderFromTheEventLoopAndNeverACancelledOne) {
    BootClockScheduler scheduler;
    std::vector<int> ran;
    // Taken before anything is scheduled, so the time measured for the first task cannot come out
    // shorter than its delay.
    const double start = scheduler.uptime();
    double firstRanAt = 0;
    scheduler.after(0.05, [&] { ran.push_back(2); });
    scheduler.after(0.02, [&] {
        firstRanAt = scheduler.uptime();
        ran.push_back(1);
        scheduler.after(0, [&] { ran.push_back(3); });  // scheduled while running: still runs
    });
    scheduler.after(0.03, [&] { ran.push_back(99); }).cancel();
    // The 30 seconds are only a ceiling; the wait ends as soon as three tasks ran.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 3; }, 30'000));
    // 2 and 3 run in the order they fall due, which depends on how late 1 ran.
    EXPECT_EQ(ran.front(), 1);
    std::sort(ran.begin(), ran.end());
    // The cancelled task was due before task 2, so it would show up here as 99 had it run.
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_GE(firstRanAt - start, 0.02);
}

}  // namespace
}  // namespace sentora
