/*
 * Checks that EventBatcher hands events to its sink in order and no more often than its interval
 * allows, keeps a refused batch for the next delivery, and counts what it drops when full. Most
 * tests use one virtual queue as both job queue and clock, so deliveries happen when the test
 * calls runDue or advance and their times can be worked out beforehand. Two tests use real threads
 * and the system clock instead; their sinks fulfil a promise once the expected number of events
 * has arrived.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/ThreadSerialQueue.h"
#include "foundation/VirtualSerialQueue.h"
#include "link/EventBatcher.h"

namespace tolva {
namespace {

// Event `n` is told apart by its pid.
FlowEvent event(int n) {
    FlowEvent flow;
    flow.id = UUID::random();
    flow.pid = n;
    flow.remoteIP = "192.0.2.1";
    return flow;
}

struct Delivery {
    double at;  // seconds since the test began
    std::vector<int> events;
    std::uint64_t lost = 0;  // as the batcher told the sink
};

// A batcher on a virtual clock whose sink records each attempt and answers with the next of
// `answers` (true once they run out).
struct BatcherBench {
    // The order of the members matters: the start time and the batcher are made from the queue,
    // and the batcher is destroyed before the queue and the records its sink writes to.
    VirtualSerialQueue queue;
    const Date start = queue.now();
    std::deque<bool> answers;
    std::vector<Delivery> attempts;
    // Holds up to 5000 events and delivers at most ten times a second, an interval of 0.1 seconds.
    // The queue is passed twice, to run the jobs and to tell the time.
    EventBatcher batcher{5000, 10, queue, queue};

    EventBatcher::Sink sink() {
        // The attempt is recorded before the answer is chosen, so refused batches show up in the
        // attempts too. The function points back to the bench, which must outlive its use.
        return [this](const std::deque<FlowEvent>& batch, std::uint64_t lost) {
            Delivery attempt{queue.now().secondsSince(start), {}, lost};
            for (const auto& flow : batch) attempt.events.push_back(flow.pid);
            attempts.push_back(attempt);
            if (answers.empty()) return true;
            const bool delivered = answers.front();
            answers.pop_front();
            return delivered;
        };
    }
    void add(int from, int to) {
        // Both ends are included, and the queue is not run in between, so the events reach the
        // batcher at one virtual moment.
        for (int n = from; n <= to; ++n) batcher.add(event(n));
    }
};

TEST(EventBatcher, DeliversAtMostOnceAnIntervalAndALoneEventAtOnce) {
    BatcherBench bench;
    bench.batcher.setSink(bench.sink());
    bench.add(1, 1);
    bench.queue.runDue();
    // Event 2 comes 0.01 seconds after the first delivery and has to wait until 0.1. Events 3 and
    // 4 come at 0.06 and go out with it.
    bench.queue.advance(0.01);
    bench.add(2, 2);
    bench.queue.advance(0.05);
    bench.add(3, 4);  // a burst joins the pending batch
    bench.queue.advance(1);
    // The clock stands at 0.01 + 0.05 + 1 = 1.06, well over an interval after the delivery at 0.1,
    // so event 5 need not wait.
    bench.add(5, 5);  // after a quiet spell: at once again
    bench.queue.runDue();

    ASSERT_EQ(bench.attempts.size(), 3u);
    EXPECT_DOUBLE_EQ(bench.attempts[0].at, 0);
    EXPECT_EQ(bench.attempts[0].events, std::vector<int>{1});
    EXPECT_NEAR(bench.attempts[1].at, 0.1, 1e-6);
    EXPECT_EQ(bench.attempts[1].events, (std::vector<int>{2, 3, 4}));
    EXPECT_NEAR(bench.attempts[2].at, 1.06, 1e-6);
    EXPECT_EQ(bench.attempts[2].events, std::vector<int>{5});
    // Once all is delivered no timer stays behind, so an idle batcher leaves the queue empty.
    EXPECT_EQ(bench.queue.pendingCount(), 0u);
}

TEST(EventBatcher, OverflowDropsTheOldestEvents) {
    BatcherBench bench;
    // The sink refuses at first, so the events stay with the batcher and fill it.
    bench.answers = std::deque<bool>(10, false);
    bench.batcher.setSink(bench.sink());
    // One event more than fits, so event 1 gives way. Event 5002 later pushes out event 2, which
    // leaves 3 to 5002 and a loss of two.
    bench.add(1, 5001);
    bench.queue.advance(0.5);
    // With no answers left the sink accepts, so the next attempt succeeds.
    bench.answers.clear();
    bench.batcher.add(event(5002));
    bench.queue.advance(0.5);

    const auto& delivered = bench.attempts.back().events;
    ASSERT_EQ(delivered.size(), 5000u);
    EXPECT_EQ(delivered.front(), 3);
    EXPECT_EQ(delivered.back(), 5002);
    for (const auto& attempt : bench.attempts) EXPECT_LE(attempt.events.size(), 5000u);
    // The two that gave way are counted, and the sink is told.
    EXPECT_EQ(bench.attempts.back().lost, 2u);
    EXPECT_EQ(bench.batcher.lost(), 2u);
}

TEST(EventBatcher, AFailedBatchGoesOutFirstWithTheNextDelivery) {
    BatcherBench bench;
    bench.answers = {false};
    bench.batcher.setSink(bench.sink());
    bench.add(1, 2);
    bench.queue.runDue();
    bench.queue.advance(1);  // a failure schedules nothing by itself
    ASSERT_EQ(bench.attempts.size(), 1u);
    // A new event is what sets off the retry, and the refused events 1 and 2 go ahead of it in the
    // same batch.
    bench.add(3, 3);
    bench.queue.runDue();

    ASSERT_EQ(bench.attempts.size(), 2u);
    EXPECT_EQ(bench.attempts[1].events, (std::vector<int>{1, 2, 3}));
    bench.add(4, 4);
    // Event 4 follows right after a delivery, so it has to wait out the whole interval.
    bench.queue.advance(0.1);
    // The accepted batch has been let go, so events 1 to 3 do not come again.
    EXPECT_EQ(bench.attempts.back().events, std::vector<int>{4});
}

TEST(EventBatcher, EventsWaitForASinkAndGoOutWhenOneIsSet) {
    BatcherBench bench;
    bench.add(1, 2);
    bench.queue.advance(1);
    EXPECT_TRUE(bench.attempts.empty());
    // Nothing is added between this call and the delivery, so setting a sink must itself schedule
    // the waiting events.
    bench.batcher.setSink(bench.sink());
    bench.queue.runDue();
    ASSERT_EQ(bench.attempts.size(), 1u);
    EXPECT_EQ(bench.attempts[0].events, (std::vector<int>{1, 2}));

    // Taking the sink away while a flush waits: that flush does nothing.
    bench.add(3, 3);
    bench.batcher.setSink(nullptr);
    // Event 4 joins event 3 in waiting; neither is lost while there is no sink, and both go out
    // when one is set again.
    bench.add(4, 4);
    bench.queue.advance(1);
    EXPECT_EQ(bench.attempts.size(), 1u);
    bench.batcher.setSink(bench.sink());
    bench.queue.runDue();
    EXPECT_EQ(bench.attempts.back().events, (std::vector<int>{3, 4}));
}

TEST(EventBatcher, WithoutASinkTheNewestEventsWaitInTheirOrder) {
    BatcherBench bench;
    // Of 12345 events the newest 5000 remain, so 7345 are dropped and the first one kept is 7346.
    bench.add(1, 12'345);
    bench.queue.advance(1);
    bench.batcher.setSink(bench.sink());
    bench.queue.runDue();

    ASSERT_EQ(bench.attempts.size(), 1u);
    const auto& delivered = bench.attempts[0].events;
    ASSERT_EQ(delivered.size(), 5000u);
    for (std::size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(delivered[i], 7346 + static_cast<int>(i));
    // Losses from the time without a sink are reported with the first delivery.
    EXPECT_EQ(bench.attempts[0].lost, 7345u);
}

// Events added from many threads at once, on a real queue and clock: each arrives once, and each
// thread's in the order it added them.
TEST(EventBatcher, EventsFromManyThreadsArriveOnceInTheirOrder) {
    constexpr int threads = 4, perThread = 3000;
    SystemClock clock;
    ThreadSerialQueue queue;
    std::mutex mutex;
    std::map<int, std::vector<int>> received;  // thread → its event numbers as delivered
    std::promise<void> allThere;
    int count = 0;
    // There is room for all 12000 events, so none may be dropped however late the queue runs. The
    // batcher is declared after everything its sink refers to and is therefore destroyed first.
    EventBatcher batcher(threads * perThread, 100, queue, clock);
    batcher.setSink([&](const std::deque<FlowEvent>& batch, std::uint64_t) {
        std::lock_guard lock(mutex);
        // The pid holds both numbers: event 5 of thread 2 has pid 6005, and 6005 / 3000 gives 2
        // with remainder 5.
        for (const auto& flow : batch) received[flow.pid / perThread].push_back(flow.pid % perThread);
        count += static_cast<int>(batch.size());
        // A promise can be fulfilled just once, which holds because the count only grows. Lost
        // events, or extra ones that carry the count past the total, would let the wait below time
        // out.
        if (count == threads * perThread) allThere.set_value();
        return true;
    });
    std::vector<std::thread> adding;
    for (int t = 0; t < threads; ++t) {
        adding.emplace_back([&batcher, t] {
            for (int n = 0; n < perThread; ++n) batcher.add(event(t * perThread + n));
        });
    }
    for (auto& thread : adding) thread.join();
    ASSERT_EQ(allThere.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    std::vector<int> inOrder(perThread);
    for (int n = 0; n < perThread; ++n) inOrder[static_cast<std::size_t>(n)] = n;
    // The promise is fulfilled while the sink still holds the mutex, so taking it here waits until
    // the sink is done.
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(threads));
    for (const auto& [thread, numbers] : received) EXPECT_EQ(numbers, inOrder) << "thread " << thread;
}

// One flow's events added by two threads in turn (as a verdict and a later report are), while
// other threads add events of their own flows: the flow's events arrive in their order.
TEST(EventBatcher, AFlowsEventsKeepTheirOrderWhicheverThreadAddsThem) {
    constexpr int turns = 4000, others = 2, perOther = 4000;
    SystemClock clock;
    ThreadSerialQueue queue;
    std::mutex mutex;
    std::vector<int> flowOrder;
    std::promise<void> allThere;
    int count = 0;
    const UUID flow = UUID::random();
    EventBatcher batcher(turns + others * perOther, 100, queue, clock);
    batcher.setSink([&](const std::deque<FlowEvent>& batch, std::uint64_t) {
        std::lock_guard lock(mutex);
        for (const auto& added : batch) {
            // The other threads' events have random ids of their own and are left out here, though
            // they count towards the total.
            if (added.id == flow) flowOrder.push_back(added.pid);
        }
        count += static_cast<int>(batch.size());
        if (count == turns + others * perOther) allThere.set_value();
        return true;
    });
    std::atomic<int> turn = 0;
    std::vector<std::thread> adding;
    for (int side = 0; side < 2; ++side) {
        adding.emplace_back([&, side] {
            // One thread adds the even numbers and the other the odd ones, each waiting until the
            // turn reaches its number.
            for (int n = side; n < turns; n += 2) {
                while (turn.load() != n) std::this_thread::yield();
                auto next = event(n);
                next.id = flow;
                batcher.add(std::move(next));
                // The turn passes on only after add has returned. Passing it on earlier would let
                // both threads add at once, and no order could be expected.
                turn.store(n + 1);
            }
        });
    }
    for (int t = 0; t < others; ++t) {
        adding.emplace_back([&batcher] {
            // These events only compete for the batcher while the flow's events are added; their
            // numbers are not checked.
            for (int n = 0; n < perOther; ++n) batcher.add(event(-1));
        });
    }
    for (auto& thread : adding) thread.join();
    ASSERT_EQ(allThere.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    std::lock_guard lock(mutex);
    ASSERT_EQ(flowOrder.size(), static_cast<std::size_t>(turns));
    for (int n = 0; n < turns; ++n) ASSERT_EQ(flowOrder[static_cast<std::size_t>(n)], n);
}

TEST(EventBatcher, JobsLeftBehindByADestroyedBatcherDoNothing) {
    VirtualSerialQueue queue;
    int calls = 0;
    {
        EventBatcher batcher(10, 10, queue, queue);
        batcher.setSink([&](const std::deque<FlowEvent>&, std::uint64_t) { return ++calls > 0; });
        // The virtual queue does not run inside this block, so the delivery job is still waiting
        // when the batcher is destroyed.
        batcher.add(event(1));
    }
    // Runs the clock past the interval, so a job left in the queue would have its turn; it must
    // not reach the sink.
    queue.advance(1);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tolva
