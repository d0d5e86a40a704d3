/*
 * Feeds made-up flow events to a connection store, ticks it second by second and checks what the
 * counts turn into: rate samples, fading live rates, heartbeats, peaks, upload surges and finished
 * minutes. Events go in first and the next tick takes them up, so a test ticks before it reads.
 * The fixture's tick moves its clock and the store together; the two minute tests instead pass
 * dates of their own to tickSecond, to land at chosen points around a minute's edge.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "connections/StoreFixture.h"
#include "support/CaseName.h"

namespace sentora {
namespace {

using Kind = tolva::FlowEvent::Kind;

// Bytes that one destination moved, counted before the next tick.
void moved(StoreFixture& fixture, std::uint64_t in, const std::string& host = "example.com") {
    // The opening and closing events share this id, and only the closing one carries bytes. A new
    // id on each call makes every call a flow of its own.
    const auto flow = tolva::UUID::random();
    fixture.ingest({{.flow = flow, .host = host}, {.kind = Kind::closed, .flow = flow, .host = host, .in = in}});
}

TEST(ConnectionStoreTick, EverySecondIsASampleWhileTheCurrentRateChangesOnlyWithTheCounts) {
    StoreFixture fixture;
    auto& store = fixture.store;
    QSignalSpy current(&store, &ConnectionStore::currentRateChanged);
    fixture.tick();
    const auto firstQuiet = store.currentRate()->date;
    fixture.tick(2);
    EXPECT_EQ(store.rates().size(), 3u);
    EXPECT_EQ(store.currentRate()->date, firstQuiet);  // keeps the first of a quiet run
    // Three ticks give three samples but one signal, as the second and third bring the same zero
    // counts as the first.
    EXPECT_EQ(current.count(), 1);
    moved(fixture, 300);
    fixture.tick();
    EXPECT_EQ(store.currentRate()->bytesIn, 300u);
    EXPECT_EQ(current.count(), 2);
    // Three quiet ticks, one busy and these 297 make 301 samples, one more than the 300 kept.
    fixture.tick(297);
    EXPECT_EQ(store.rates().size(), 300u);
    fixture.tick();
    EXPECT_EQ(store.rates().size(), 300u);
    EXPECT_GT(store.rates().front().date, firstQuiet);  // the oldest left
}

TEST(ConnectionStoreTick, AHiddenApplicationGathersItsHistoryAndFlushesTheNewest) {
    StoreFixture fixture;
    auto& store = fixture.store;
    fixture.tick(10);
    QSignalSpy rates(&store, &ConnectionStore::ratesChanged);
    store.setPublishLive(false);
    // Ten samples were published before; of these 400 only the latest 300 wait, and the published
    // list stays at ten.
    fixture.tick(400);
    EXPECT_EQ(rates.count(), 0);
    EXPECT_EQ(store.rates().size(), 10u);
    EXPECT_EQ(store.pendingRates().size(), 300u);
    const auto newest = store.pendingRates().back();
    store.setPublishLive(true);
    store.flushPendingRates();
    EXPECT_EQ(rates.count(), 1);
    EXPECT_TRUE(store.pendingRates().empty());
    // Ten published and 300 waiting would make 310, so the ten from before are cut. The first and
    // last of 300 samples are then 299 seconds apart.
    ASSERT_EQ(store.rates().size(), 300u);
    EXPECT_EQ(store.rates().back(), newest);
    EXPECT_DOUBLE_EQ(store.rates().back().date.secondsSince(store.rates().front().date), 299);
}

TEST(ConnectionStoreTick, LiveRatesFadeByAnExponentialAverageAndLeaveBelowFiftyBytes) {
    StoreFixture fixture;
    const auto key = keyOf("example.com");
    moved(fixture, 1000);
    std::vector<double> seen;
    for (int i = 0; i < 6; ++i) {
        fixture.tick();
        const auto rate = fixture.store.liveRate(key);
        seen.push_back(rate ? rate->in : -1);
    }
    // The newest second weighs 0.4 and the past 0.6: 1000 × 0.4 = 400, then 400 × 0.6 = 240, and
    // so on to 51.84. The sixth second would give 31.104, under 50, so the rate is gone, which the
    // loop above records as -1.
    const std::vector<double> expected = {400, 240, 144, 86.4, 51.84, -1};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-9) << i;

    // After one tick 124 bytes give 49.6 and the rate is dropped, while 125 give exactly 50 and it
    // stays.
    for (const auto& [bytes, live] : {std::pair{100, false}, {124, false}, {125, true}}) {
        StoreFixture small;
        moved(small, static_cast<std::uint64_t>(bytes), "small.example");
        small.tick();
        EXPECT_EQ(small.store.liveRate(keyOf("small.example")).has_value(), live) << bytes;
    }
}

TEST(ConnectionStoreTick, AHeartbeatLastsAMinuteAfterItsLastActiveSecond) {
    StoreFixture fixture;
    const auto key = keyOf("example.com");
    fixture.ingest({{.kind = Kind::blocked, .host = "example.com"}});
    fixture.tick();
    const auto* beat = fixture.store.heartbeat(key);
    ASSERT_TRUE(beat);
    // Slot 59 is the newest second and slot 0 the oldest; a tick moves an entry down by one. The
    // block thus sits in slot 1 after 58 more ticks and in slot 0 after 59, and the 60th takes the
    // heartbeat away.
    EXPECT_EQ(beat->blocks(59), 1);
    EXPECT_EQ(beat->bytes(59), 0u);
    fixture.tick(58);
    beat = fixture.store.heartbeat(key);
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->blocks(1), 1);
    fixture.tick();
    ASSERT_TRUE(fixture.store.heartbeat(key));
    EXPECT_EQ(fixture.store.heartbeat(key)->blocks(0), 1);
    fixture.tick();
    EXPECT_FALSE(fixture.store.heartbeat(key));

    // Copies of one event, flow id included, yet counted one by one: the slot stops at 65,535, the
    // largest 16-bit count, instead of wrapping round to 4,464.
    std::vector<tolva::FlowEvent> storm(70'000, flowEvent({.kind = Kind::blocked, .host = "example.com"}));
    fixture.store.ingest(storm);
    moved(fixture, 10);
    fixture.tick();
    EXPECT_EQ(fixture.store.heartbeat(key)->blocks(59), 65'535);
    EXPECT_EQ(fixture.store.heartbeat(key)->bytes(59), 10u);
}

TEST(ConnectionStoreTick, AnAppKeepsItsPeakRate) {
    StoreFixture fixture;
    moved(fixture, 500);
    fixture.tick();
    moved(fixture, 300);
    fixture.tick();
    EXPECT_EQ(fixture.store.appStats().at("system:curl").peakRateIn, 500u);
}

TEST(ConnectionStoreTick, SendingMegabytesToOneCountryIsAnUploadSurge) {
    StoreFixture fixture({{"203.0.113.9", tolva::GeoResult{.country = "NL"}}});
    QSignalSpy surges(&fixture.store, &ConnectionStore::uploadSurgesChanged);
    const auto flow = tolva::UUID::random();
    fixture.ingest({{.flow = flow, .ip = "203.0.113.9"},
                    {.kind = Kind::stats, .flow = flow, .ip = "203.0.113.9", .out = 6'000'000}});
    fixture.tick();
    EXPECT_EQ(surges.count(), 1);
    ASSERT_TRUE(fixture.store.uploadSurges().contains("NL"));
    EXPECT_EQ(fixture.store.uploadSurges().at("NL").recentBytes, 6'000'000u);
}

struct MinuteCase {
    const char* name;
    bool counted;
    bool handlers;
    // Expected calls in order, written as handler, seconds from the start of the test's minute,
    // and rows: "apps 0 1" is one app row for the minute at 0.
    std::vector<std::string> calls;
};

class ConnectionStoreMinutes : public testing::TestWithParam<MinuteCase> {};

// The store is made half a minute into a minute; its ticks fall 0.1 s before the next minute
// and 0.2 s after it.
TEST_P(ConnectionStoreMinutes, AMinuteIsHandedOnOnceItHasPassed) {
    const auto& param = GetParam();
    const tolva::Date minute{1'700'006'400.0};  // 2023-11-15 00:00:00 UTC
    ManualScheduler scheduler(minute.addingSeconds(30));
    MenuTracking menus;
    tolva::FakeGeoResolver geo({});
    tolva::Categorizer categorizer;
    std::vector<FakeReverseResolver::Pending> lookups;
    ConnectionStore store({geo, categorizer, scheduler, menus}, std::make_unique<FakeReverseResolver>(lookups));
    std::vector<std::string> calls;
    const auto call = [&](const char* what, tolva::Date start, std::size_t rows) {
        calls.push_back(std::string(what) + " " + std::to_string(std::lround(start.secondsSince(minute))) + " " +
                        std::to_string(rows));
    };
    if (param.handlers) {
        store.onMinute = [&](tolva::Date start, const AppMinute& counts) { call("apps", start, counts.size()); };
        store.onMinuteHosts = [&](tolva::Date start, const HostMinute& counts) { call("hosts", start, counts.size()); };
    }
    if (param.counted) {
        const auto event = flowEvent({.kind = Kind::blocked, .host = "example.com"});
        store.ingest(std::span(&event, 1));
    }
    store.tickSecond(minute.addingSeconds(59.9));
    EXPECT_TRUE(calls.empty());
    store.tickSecond(minute.addingSeconds(60.2));
    EXPECT_EQ(calls, param.calls);
    // The new start is the minute's edge, not the tick's 60.2, and it moves on even when nothing
    // was counted or no handler is set.
    EXPECT_EQ(store.minuteStart(), minute.addingSeconds(60));
}

INSTANTIATE_TEST_SUITE_P(Counts, ConnectionStoreMinutes,
                         testing::Values(MinuteCase{"counted", true, true, {"apps 0 1", "hosts 0 1"}},
                                         MinuteCase{"nothingCounted", false, true, {}},
                                         MinuteCase{"noHandlers", true, false, {}}),
                         caseName);

TEST(ConnectionStoreTick, AClockSetBackHandsNothingOnUntilItPassesTheMinuteAgain) {
    StoreFixture fixture;
    auto& store = fixture.store;
    std::vector<MinuteCounters> handed;
    store.onMinute = [&](tolva::Date, const AppMinute& counts) { handed.push_back(counts.at("system:curl")); };
    const auto start = store.minuteStart();
    fixture.ingest({{.kind = Kind::blocked}});
    // Neither the jump five minutes back nor the return to 30 seconds moves the minute's start, so
    // both blocks gather in the same minute and leave together at 61 seconds, in one call with a
    // count of 2.
    store.tickSecond(start.addingSeconds(-300));
    fixture.ingest({{.kind = Kind::blocked}});
    store.tickSecond(start.addingSeconds(30));
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(store.minuteStart(), start);
    store.tickSecond(start.addingSeconds(61));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].blocked, 2);
}

}  // namespace
}  // namespace sentora
