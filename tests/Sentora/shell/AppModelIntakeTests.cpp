#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "support/ModelFixture.h"

namespace sentora {
namespace {

// Every event names this rule as what decided it.
const tolva::UUID decidingRule = tolva::UUID::random();

std::vector<tolva::FlowEvent> events(int count, tolva::FlowEvent::Kind kind = tolva::FlowEvent::Kind::opened) {
    std::vector<tolva::FlowEvent> batch(static_cast<std::size_t>(count));
    for (auto& event : batch) {
        event.id = tolva::UUID::random();
        event.kind = kind;
        event.remoteIP = "93.184.216.34";
        event.matchedRuleID = decidingRule;
    }
    return batch;
}

// The journal entries of one hand-on of `count` events (the rule store counts them unjournaled).
Journal handOn(int count) {
    const auto size = std::to_string(count);
    return {"connections.ingest " + size, "agents.observe " + size};
}

TEST(AppModelIntake, ABurstIsHandedOnTogetherHalfASecondAfterItsFirstBatch) {
    ModelFixture fixture;
    auto& model = fixture.make();
    model.receiveEvents(events(2));
    fixture.scheduler.advance(0.1);
    model.receiveEvents(events(3));
    fixture.scheduler.advance(0.39);
    EXPECT_TRUE(fixture.services.journal.empty());
    fixture.scheduler.advance(0.01);
    EXPECT_EQ(fixture.services.journal, handOn(5));
    EXPECT_EQ(model.eventsReceived(), 5u);
    EXPECT_EQ(fixture.services.rules->pendingUsage().at(decidingRule).hits, 5);
    fixture.scheduler.advance(10);
    EXPECT_EQ(fixture.services.journal.size(), 2u);  // one flush for the whole burst
}

TEST(AppModelIntake, InTheBackgroundTheFirstEventChoosesFiveSeconds) {
    ModelFixture fixture;
    fixture.activity.setActive(false);
    auto& model = fixture.make();
    model.receiveEvents(events(1));
    fixture.activity.setActive(true);  // becoming active does not shorten the wait
    model.receiveEvents(events(1));
    fixture.scheduler.advance(4.9);
    EXPECT_TRUE(fixture.services.journal.empty());
    fixture.scheduler.advance(0.1);
    EXPECT_EQ(fixture.services.journal, handOn(2));
}

TEST(AppModelIntake, WhileAMenuIsOpenTheFlushWaitsAndTakesEverythingGathered) {
    ModelFixture fixture;
    auto& model = fixture.make();
    fixture.menuTracking.menuOpened();
    model.receiveEvents(events(1));
    fixture.scheduler.advance(0.5);
    model.receiveEvents(events(2));  // only gathered: the flush is still pending
    fixture.scheduler.advance(10);
    EXPECT_TRUE(fixture.services.journal.empty());
    fixture.menuTracking.menuClosed();
    EXPECT_EQ(fixture.services.journal, handOn(3));
    model.receiveEvents(events(1));
    fixture.scheduler.advance(0.5);
    EXPECT_EQ(fixture.services.journal.size(), 4u);
}

TEST(AppModelIntake, EventsHeldByAnOpenMenuAreCappedOldestFirst) {
    ModelFixture fixture;
    auto& model = fixture.make();
    fixture.menuTracking.menuOpened();
    model.receiveEvents(events(static_cast<int>(AppModel::heldEventLimit)));
    model.receiveEvents(events(3));
    EXPECT_EQ(model.heldEventsDropped(), 3u);
    EXPECT_EQ(model.eventsReceived(), AppModel::heldEventLimit + 3);
    fixture.scheduler.advance(0.5);
    fixture.menuTracking.menuClosed();
    EXPECT_EQ(fixture.services.journal, handOn(static_cast<int>(AppModel::heldEventLimit)));
}

TEST(AppModelIntake, TheFlowLogIsWrittenOnlyWhenKept) {
    for (bool kept : {false, true}) {
        ModelFixture fixture;
        auto database = *tolva::TolvaDatabase::inMemory();
        fixture.services.database = database;
        auto& model = fixture.make();
        auto settings = fixture.services.rules->appSettings();
        settings.flowLogEnabled = kept;
        fixture.services.rules->setAppSettings(settings);
        model.receiveEvents(events(4));
        fixture.scheduler.advance(0.5);
        EXPECT_EQ(*database->flowLogCount(), kept ? 4 : 0) << kept;
    }
}

constexpr std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

TEST(AppModelRollUps, MinuteTrafficRowsCapBytesAtTheLargestSignedValue) {
    ModelFixture fixture;
    auto database = *tolva::TolvaDatabase::inMemory();
    fixture.services.database = database;
    auto& model = fixture.make();
    const tolva::Date minute{1'700'000'040.0};
    model.recordMinuteTraffic(minute, {{"system:curl", {.bytesIn = huge, .bytesOut = 10, .flows = 2, .blocked = 1}},
                                       {"path:/opt/app", {.bytesIn = 5, .bytesOut = 6, .flows = 1, .blocked = 0}}});
    auto rows = *database->traffic(minute, minute.addingSeconds(60));
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.appKey < b.appKey; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (tolva::TrafficSample{minute, 60, "path:/opt/app", 5, 6, 1, 0}));
    EXPECT_EQ(rows[1], (tolva::TrafficSample{minute, 60, "system:curl", largest, 10, 2, 1}));
}

TEST(AppModelRollUps, NoHostRowsAndNoIndexingWhileTheFlowLogIsOff) {
    ModelFixture fixture;
    auto database = *tolva::TolvaDatabase::inMemory();
    fixture.services.database = database;
    auto& model = fixture.make();
    const tolva::Date minute{1'700'000'040.0};
    model.recordMinuteHostTraffic(minute, {{{"system:curl", "example.com"}, {.flows = 1}}});
    EXPECT_TRUE(database->hostTraffic(minute, minute.addingSeconds(3600))->empty());
    EXPECT_TRUE(fixture.services.journal.empty());
}

TEST(AppModelRollUps, HostRowsAreLocatedAndIndexedWithOrWithoutASummary) {
    ModelFixture fixture;
    auto database = *tolva::TolvaDatabase::inMemory();
    fixture.services.database = database;
    auto& model = fixture.make();
    auto settings = fixture.services.rules->appSettings();
    settings.flowLogEnabled = true;
    fixture.services.rules->setAppSettings(settings);
    tolva::FlowEvent opened = events(1).front();
    opened.app.signingID = "curl";
    opened.remoteHost = "example.com";
    opened.remotePort = 443;
    fixture.services.connections->ingest(std::span(&opened, 1));
    const auto mark = fixture.services.journal.size();
    const tolva::Date minute{1'700'000'040.0};
    model.recordMinuteHostTraffic(
        minute, {{{"system:curl", "example.com"}, {.bytesIn = huge, .bytesOut = 1, .flows = 1, .blocked = 0}}});
    model.recordMinuteHostTraffic(minute, {{{"system:curl", "10.1.2.3"}, {.bytesIn = 1, .flows = 1}}});

    // No location databases here: the hosts are indexed without an owner; the one without a
    // summary has an empty category.
    const auto journal = fixture.journalSince(mark);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].rfind("memory.index example.com - ", 0), 0u) << journal[0];
    EXPECT_EQ(journal[1], "memory.index 10.1.2.3 - ");
    auto rows = *database->hostTraffic(tolva::Date{1'699'999'200.0}, minute.addingSeconds(3600));
    ASSERT_EQ(rows.size(), 2u);
    const auto found =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.host == "example.com"; });
    ASSERT_NE(found, rows.end());
    EXPECT_EQ(found->bytesIn, largest);
}

}  // namespace
}  // namespace sentora
