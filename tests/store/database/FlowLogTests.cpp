/*
 * Exercises the flow log through a real database file: events go in through TolvaDatabase, and a
 * separate sqlite shell reads the rows back. That shows what is on disk and not only what the same
 * object reports.
 */
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "database/TolvaDatabase.h"

namespace tolva {
namespace {

FlowEvent eventAt(double timestamp, std::uint16_t port) {
    FlowEvent event;
    event.id = UUID::random();
    event.timestamp = Date{timestamp};
    event.app = AppIdentity{"com.example.App", "ABCDE12345", "/opt/app", false, false};
    event.remoteIP = "192.0.2.1";
    event.remotePort = port;
    return event;
}

// The members build on each other in this order: the folder must exist before the path, and the
// path before the database opened on it.
class FlowLog : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder / "tolva.sqlite";
    std::shared_ptr<TolvaDatabase> database = testing::openDatabase(file);
};

TEST_F(FlowLog, EventsAreAppendedInOrderAndNeverMerged) {
    EXPECT_EQ(database->flowLogCount(), 0);
    // The timestamps are out of order on purpose, so rows sorted by time would not pass for rows
    // in order of arrival.
    const std::vector events{eventAt(10.5, 1), eventAt(5, 2), eventAt(20, 3)};
    ASSERT_TRUE(database->logFlow(events));
    ASSERT_TRUE(database->logFlow(events));
    ASSERT_TRUE(database->logFlow({}));
    EXPECT_EQ(database->flowLogCount(), 6);
    EXPECT_EQ(testing::sqliteShell(file, "SELECT rowid, timestamp, json_extract(json, '$.remotePort') FROM flow_log;"),
              "1|10.5|1\n2|5.0|2\n3|20.0|3\n4|10.5|1\n5|5.0|2\n6|20.0|3\n");
    const auto json = testing::sqliteShell(file, "SELECT json FROM flow_log WHERE rowid = 3;");
    const auto decoded = JSON::decode<FlowEvent>(JSON::bytesOf(json));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->id, events[2].id);
}

// Row ids 1 and 2 are used up before the clearing, so the next event must get 3 and not start
// again at 1.
TEST_F(FlowLog, ClearingKeepsRowIDsGrowing) {
    ASSERT_TRUE(database->logFlow(std::vector{eventAt(1, 1), eventAt(2, 2)}));
    ASSERT_TRUE(database->clearFlowLog());
    EXPECT_EQ(database->flowLogCount(), 0);
    ASSERT_TRUE(database->logFlow(std::vector{eventAt(3, 3)}));
    EXPECT_EQ(testing::sqliteShell(file, "SELECT rowid FROM flow_log;"), "3\n");
}

TEST_F(FlowLog, PruningKeepsExactlyTheLastWeek) {
    // A week is 604,800 seconds. The event exactly that old stays, and the one half a second older
    // goes.
    constexpr double now = 1'700'000'000.25;
    ASSERT_TRUE(
        database->logFlow(std::vector{eventAt(now - 604'800.5, 1), eventAt(now - 604'800, 2), eventAt(now, 3)}));
    ASSERT_TRUE(database->pruneFlowLog(Date{now}));
    EXPECT_EQ(testing::sqliteShell(file, "SELECT json_extract(json, '$.remotePort') FROM flow_log;"), "2\n3\n");
}

}  // namespace
}  // namespace tolva
