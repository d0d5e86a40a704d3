#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "tracker/FlowTracker.h"

namespace tolva {
namespace {

FlowEvent allowedFlow(Date at, std::uint64_t bytesIn = 0, std::uint64_t bytesOut = 0) {
    FlowEvent event;
    event.id = UUID::random();
    event.timestamp = at;
    event.remoteIP = "192.0.2.7";
    event.remotePort = 443;
    event.verdict = Action::allow;
    event.bytesIn = bytesIn;
    event.bytesOut = bytesOut;
    return event;
}

bool holds(const FlowTracker& tracker, const UUID& id) {
    const auto events = tracker.openEvents();
    return std::ranges::any_of(events, [&](const FlowEvent& event) { return event.id == id; });
}

TEST(FlowTracker, AtTheLimitForgetsTheFlowSilentLongestAndStaysAtTheLimit) {
    FlowTracker tracker;
    const Date start{2'000'000'000};
    std::vector<UUID> ids;
    // Recorded newest first, so the oldest timestamp is the last one recorded.
    for (std::size_t i = 0; i < FlowTracker::defaultMaxOpen; ++i) {
        auto event = allowedFlow(start.addingSeconds(static_cast<double>(FlowTracker::defaultMaxOpen - i)));
        ids.push_back(event.id);
        tracker.record(event);
    }
    const UUID oldest = ids.back();
    // A report refreshes the second oldest, so it outlives flows opened after it.
    const UUID reported = ids[ids.size() - 2];
    ASSERT_TRUE(tracker.update(reported, FlowEvent::Kind::stats, start.addingSeconds(1e6), 1, 1));

    tracker.record(allowedFlow(start.addingSeconds(1e6 + 1)));
    EXPECT_EQ(tracker.count(), FlowTracker::defaultMaxOpen);
    EXPECT_FALSE(holds(tracker, oldest));
    EXPECT_TRUE(holds(tracker, reported));

    tracker.record(allowedFlow(start.addingSeconds(1e6 + 2)));
    EXPECT_FALSE(holds(tracker, ids[ids.size() - 3]));
    EXPECT_TRUE(holds(tracker, reported));
    EXPECT_EQ(tracker.count(), FlowTracker::defaultMaxOpen);
}

TEST(FlowTracker, RecordingAKnownFlowAtTheLimitStillForgetsTheOldestFirst) {
    FlowTracker tracker(2);
    auto first = allowedFlow(Date{100});
    auto second = allowedFlow(Date{200});
    tracker.record(first);
    tracker.record(second);
    second.timestamp = Date{300};
    tracker.record(second);
    EXPECT_EQ(tracker.count(), 1u);
    EXPECT_FALSE(holds(tracker, first.id));
}

// The flows spread over the tracker's shards; the oldest ones close, others report, and the
// table fills again: each recording at the limit must still find the oldest flow of all.
TEST(FlowTracker, AfterTheOldestFlowsCloseTheLimitForgetsTheOldestOfTheRest) {
    constexpr std::size_t limit = 300;
    FlowTracker tracker(limit);
    std::vector<UUID> ids;
    double at = 0;
    const auto recordNext = [&] {
        auto event = allowedFlow(Date{++at});
        ids.push_back(event.id);
        tracker.record(event);
    };
    for (std::size_t i = 0; i < limit; ++i) recordNext();
    for (std::size_t i = 0; i < 100; ++i) ASSERT_TRUE(tracker.update(ids[i], FlowEvent::Kind::closed, Date{at}, 0, 0));
    // Flow 100, now the oldest, reports: flow 101 becomes the one silent longest.
    ASSERT_TRUE(tracker.update(ids[100], FlowEvent::Kind::stats, Date{at + 0.5}, 1, 1));
    for (std::size_t i = 0; i < 100; ++i) recordNext();
    ASSERT_EQ(tracker.count(), limit);

    for (const std::size_t expectedGone : {101, 102, 103}) {
        recordNext();
        EXPECT_EQ(tracker.count(), limit);
        EXPECT_FALSE(holds(tracker, ids[expectedGone])) << expectedGone;
        EXPECT_TRUE(holds(tracker, ids[100]));
        EXPECT_TRUE(holds(tracker, ids[expectedGone + 1]));
    }
}

TEST(FlowTracker, ReportsKeepCountsFromGoingDownAndClosingRemovesTheFlow) {
    FlowTracker tracker;
    const auto flow = allowedFlow(Date{100}, 10, 20);
    tracker.record(flow);

    struct Report {
        FlowEvent::Kind kind;
        std::uint64_t in, out;
        std::uint64_t expectedIn, expectedOut;
    };
    const Report reports[] = {
        {FlowEvent::Kind::stats, 500, 40, 500, 40},
        {FlowEvent::Kind::stats, 300, 90, 500, 90},  // a smaller inbound count keeps the larger
        {FlowEvent::Kind::closed, 0, 0, 500, 90},
    };
    double at = 100;
    for (const auto& report : reports) {
        at += 1;
        const auto updated = tracker.update(flow.id, report.kind, Date{at}, report.in, report.out);
        ASSERT_TRUE(updated);
        EXPECT_EQ(updated->kind, report.kind);
        EXPECT_EQ(updated->timestamp, Date{at});
        EXPECT_EQ(updated->bytesIn, report.expectedIn);
        EXPECT_EQ(updated->bytesOut, report.expectedOut);
    }
    EXPECT_EQ(tracker.count(), 0u);
    EXPECT_FALSE(tracker.update(flow.id, FlowEvent::Kind::stats, Date{200}, 1, 1));
    EXPECT_TRUE(tracker.openEvents().empty());

    // The next flow takes over the closed flow's storage: nothing of the closed flow remains.
    const auto next = allowedFlow(Date{300});
    tracker.record(next);
    const auto open = tracker.openEvents();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, next.id);
    EXPECT_EQ(open[0].timestamp, next.timestamp);
    EXPECT_EQ(open[0].bytesIn, 0u);
    EXPECT_FALSE(tracker.update(flow.id, FlowEvent::Kind::stats, Date{301}, 1, 1));
}

TEST(FlowTracker, ConcurrentRecordsAndReportsLeaveAConsistentTable) {
    FlowTracker tracker(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&tracker, t] {
            for (int i = 0; i < 2000; ++i) {
                auto event = allowedFlow(Date{static_cast<double>(t * 10'000 + i)});
                tracker.record(event);
                tracker.update(event.id, i % 3 == 0 ? FlowEvent::Kind::closed : FlowEvent::Kind::stats,
                               Date{static_cast<double>(t * 10'000 + i + 1)}, 5, 5);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_LE(tracker.count(), 64u);
    EXPECT_EQ(tracker.openEvents().size(), tracker.count());
}

// Recordings that reach the limit together each make room exactly once: the table ends full,
// not over its limit and not short of it.
TEST(FlowTracker, ConcurrentRecordingsPastTheLimitLeaveItExactlyFull) {
    constexpr std::size_t limit = 64;
    FlowTracker tracker(limit);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&tracker, t] {
            for (int i = 0; i < 3000; ++i) tracker.record(allowedFlow(Date{static_cast<double>(i * 8 + t)}));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(tracker.count(), limit);
    EXPECT_EQ(tracker.openEvents().size(), limit);
}

}  // namespace
}  // namespace tolva
