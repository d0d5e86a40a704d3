#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "database/TolvaDatabase.h"
#include "home/QuarterHourTraffic.h"
#include "home/TrafficFigures.h"
#include "rules/Rule.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

using tolva::Date;
using tolva::TrafficSample;

// 2023-11-12 is a Sunday; 00:00 UTC.
constexpr double sunday = 1'699'747'200;
const tolva::Calendar utc = *tolva::Calendar::inTimeZone("UTC");
// Half an hour off every UTC hour, and no clock changes: the day's hours are not UTC's.
const tolva::Calendar kolkata = *tolva::Calendar::inTimeZone("Asia/Kolkata");
constexpr std::int64_t kolkataOffset = 19'800;

TrafficSample row(double bucket, const char* app, std::int64_t bytesIn, std::int64_t bytesOut, std::int64_t flows = 1,
                  std::int64_t blocked = 0) {
    return {.bucket = Date{bucket},
            .appKey = app,
            .bytesIn = bytesIn,
            .bytesOut = bytesOut,
            .flows = flows,
            .blocked = blocked};
}

// Runs `sql` on the file through a connection of its own.
void runSQL(const std::filesystem::path& file, const char* sql) {
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(connection);
    sqlite3_close(connection);
}

struct StoredTraffic {
    tolva::testing::TemporaryFolder folder;
    std::filesystem::path file = folder / "tolva.sqlite";
    std::shared_ptr<tolva::TolvaDatabase> database;

    StoredTraffic() { database = tolva::TolvaDatabase::open(file).value(); }
    // A file of the schema before the kept quarter sums, holding what `sql` writes, then opened.
    explicit StoredTraffic(const char* sql) {
        {
            auto pool = tolva::DatabasePool::open(file, {});
            EXPECT_TRUE(pool && tolva::TolvaDatabase::migrator().migrate(**pool, "v5-rules-order"));
        }
        runSQL(file, sql);
        database = tolva::TolvaDatabase::open(file).value();
    }

    TrafficFigures::WeekGrid grid(double now, const tolva::Calendar& calendar) {
        const auto sums = QuarterHourTraffic::sums(*database, Date{now - TrafficFigures::week}, Date{now},
                                                   QuarterHourTraffic::Rows::overlapping);
        return TrafficFigures::weekGrid(sums, calendar);
    }
    tolva::DailyStats daily(std::span<const tolva::Rule> rules, double now, const tolva::Calendar& calendar) {
        const auto sums = QuarterHourTraffic::sums(*database, *calendar.startOfDay(Date{now}), Date{now},
                                                   QuarterHourTraffic::Rows::beginning);
        return TrafficFigures::dailyStats(sums, rules, Date{now}, calendar);
    }

    // The grid as SQLite itself groups the rows of [start, end) by the zone's fixed offset.
    TrafficFigures::WeekGrid groupedBySQLite(double start, double end, std::int64_t offset) const {
        sqlite3* connection = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(connection, R"sql(
            SELECT CAST(strftime('%w', bucket + ?3, 'unixepoch') AS INTEGER),
                   CAST(strftime('%H', bucket + ?3, 'unixepoch') AS INTEGER), SUM(bytesIn + bytesOut)
            FROM traffic WHERE bucket + span > ?1 AND bucket < ?2 GROUP BY 1, 2)sql",
                                     -1, &query, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int64(query, 1, static_cast<sqlite3_int64>(start));
        sqlite3_bind_int64(query, 2, static_cast<sqlite3_int64>(end));
        sqlite3_bind_int64(query, 3, offset);
        TrafficFigures::WeekGrid grid{};
        while (sqlite3_step(query) == SQLITE_ROW) {
            grid[static_cast<std::size_t>(sqlite3_column_int(query, 0))]
                [static_cast<std::size_t>(sqlite3_column_int(query, 1))] = sqlite3_column_int64(query, 2);
        }
        sqlite3_finalize(query);
        sqlite3_close(connection);
        return grid;
    }
};

TEST(TrafficFigures, TheWeekGridIsWhatSQLiteGroupsByWeekdayAndLocalHour) {
    StoredTraffic stored;
    // A week and a half of minute rows of three programs, some minutes skipped, irregular sizes;
    // an hour row at the week's start that began before it.
    std::vector<TrafficSample> rows;
    for (int minute = 0; minute < 15'000; minute += 7) {
        for (int app = 0; app < 3; ++app) {
            rows.push_back(row(sunday + minute * 60.0,
                               app == 0   ? "a"
                               : app == 1 ? "b"
                                          : "c",
                               (minute * 37 + app) % 9001, (minute * 11 + app * 5) % 7919));
        }
    }
    const double now = sunday + 10.0 * 86'400 + 1234;
    rows.push_back(TrafficSample{.bucket = Date{now - TrafficFigures::week - 1800},
                                 .span = TrafficSample::hour,
                                 .appKey = "a",
                                 .bytesIn = 5,
                                 .bytesOut = 7});
    ASSERT_TRUE(stored.database->addTraffic(rows));

    for (const auto& [calendar, offset] : {std::pair{&utc, std::int64_t{0}}, std::pair{&kolkata, kolkataOffset}}) {
        SCOPED_TRACE(calendar->timeZoneIdentifier());
        const auto grid = stored.grid(now, *calendar);
        EXPECT_EQ(grid, stored.groupedBySQLite(now - TrafficFigures::week, now, offset));
        EXPECT_GT(grid[0][0], 0);
    }
}

TEST(TrafficFigures, TheWeekGridPlacesEachRowAndHoldsAtTheLargestCount) {
    StoredTraffic stored;
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    const double now = sunday + 3 * 86'400;
    ASSERT_TRUE(stored.database->addTraffic(std::vector{
        row(sunday + 23.5 * 3600, "a", 1, 2),              // Sunday 23:30
        row(sunday + 86'400 + 9 * 3600, "a", largest, 1),  // Monday 09:00, then more in that hour
        row(sunday + 86'400 + 9 * 3600 + 60, "b", largest, largest),
        row(now, "a", 1000, 1000),  // the moment itself is past the range
    }));
    TrafficFigures::WeekGrid expected{};
    expected[0][23] = 3;
    expected[1][9] = largest;
    EXPECT_EQ(stored.grid(now, utc), expected);
    StoredTraffic empty;
    EXPECT_EQ(empty.grid(now, utc), TrafficFigures::WeekGrid{});
}

TEST(TrafficFigures, TodaysFiguresCountItsHoursAndTheAutopilotsRulesOfTheDay) {
    StoredTraffic stored;
    const double monday = sunday + 86'400;
    const double now = monday + 15 * 3600;  // Monday 15:00 UTC, 20:30 in Kolkata
    ASSERT_TRUE(stored.database->addTraffic(std::vector{
        row(monday - 60, "a", 0, 0, 50, 50),                                                      // Sunday 23:59 UTC
        row(monday + 9 * 3600, "a", 0, 0, 2, 1), row(monday + 9 * 3600 + 1740, "b", 0, 0, 3, 0),  // 09:29
        row(monday + 9 * 3600 + 1800, "b", 0, 0, 4, 4),                                           // 09:30
        row(now + 60, "a", 0, 0, 100, 100),  // after the moment asked about
    }));
    auto rule = [](const char* group, double created) {
        tolva::Rule made;
        made.group = group;
        made.createdAt = Date{created};
        return made;
    };
    const std::vector<tolva::Rule> rules = {rule("Autopilot", monday + 60), rule("Autopilot", monday - 60),
                                            rule("Assistant", monday + 120), rule("Autopilot", now - 1)};

    const auto stats = stored.daily(rules, now, utc);
    EXPECT_EQ(stats.connections, 9);
    EXPECT_EQ(stats.blocked, 5);
    EXPECT_EQ(stats.connectionsByHour[9], 9);
    EXPECT_EQ(stats.aiReviews, 2);

    // In Kolkata the day began at 18:30 UTC on Sunday, and 09:29 and 09:30 UTC fall in two hours.
    const auto there = stored.daily(rules, now, kolkata);
    EXPECT_EQ(there.connections, 59);
    EXPECT_EQ(there.connectionsByHour[5], 50);
    EXPECT_EQ(there.connectionsByHour[14], 5);
    EXPECT_EQ(there.connectionsByHour[15], 4);
    EXPECT_EQ(there.aiReviews, 3);
}

TEST(TrafficFigures, TheGridFollowsRowsAsTheyAreWritten) {
    StoredTraffic stored;
    const double now = sunday + 86'400 + 600;  // Monday 00:10
    ASSERT_TRUE(stored.database->addTraffic(std::vector{row(sunday + 3600, "a", 1, 0)}));
    EXPECT_EQ(stored.grid(now, utc)[0][1], 1);

    // Rows of the quarter under way, and of a quarter that has passed.
    ASSERT_TRUE(stored.database->addTraffic(std::vector{row(sunday + 86'400 + 60, "a", 5, 0)}));
    EXPECT_EQ(stored.grid(now, utc)[1][0], 5);
    ASSERT_TRUE(stored.database->addTraffic(std::vector{row(sunday + 3600 + 120, "b", 2, 0)}));
    EXPECT_EQ(stored.grid(now, utc)[0][1], 3);
    // Time moves on: every figure stays what SQLite says.
    for (double later = now; later < now + 3 * 3600; later += 700) {
        ASSERT_TRUE(stored.database->addTraffic(std::vector{row(later - 30, "c", 7, 1)}));
        ASSERT_EQ(stored.grid(later, utc), stored.groupedBySQLite(later - TrafficFigures::week, later, 0)) << later;
    }
}

TEST(TrafficFigures, CompactionLeavesTheWeekAsSQLiteGroupsIt) {
    StoredTraffic stored;
    const double now = sunday + 8 * 86'400 + 1800;
    std::vector<TrafficSample> rows;
    // A minute row every 7 minutes over the last 8 days: the oldest day's are folded into hours.
    for (double minute = now - 8 * 86'400; minute < now; minute += 420) {
        rows.push_back(row(std::floor(minute / 60) * 60, "a", 3, 1));
    }
    ASSERT_TRUE(stored.database->addTraffic(rows));
    ASSERT_EQ(stored.grid(now, utc), stored.groupedBySQLite(now - TrafficFigures::week, now, 0));
    for (const double later : {now + 1800, now + 3 * 3600}) {
        ASSERT_TRUE(stored.database->compactTraffic(Date{later}));
        EXPECT_EQ(stored.grid(later, utc), stored.groupedBySQLite(later - TrafficFigures::week, later, 0)) << later;
    }
}

TEST(TrafficFigures, ADatabaseFromBeforeTheKeptSumsGivesTheSameFigures) {
    // Minute rows of two programs every 7 minutes over ten days from Sunday, an hour row, and two
    // rows at the largest count in one quarter of the Saturday before.
    StoredTraffic stored(R"sql(
        WITH RECURSIVE m(i) AS (SELECT 0 UNION ALL SELECT i + 7 FROM m WHERE i < 14400)
        INSERT INTO traffic SELECT 1699747200 + i * 60, 60, app, (i * 37) % 9001, (i * 11) % 7919, 2, i % 2
        FROM m, (SELECT 'a' AS app UNION ALL SELECT 'b');
        INSERT INTO traffic VALUES (1700035200, 3600, 'c', 5, 7, 1, 0);
        INSERT INTO traffic VALUES (1699745100, 60, 'a', 9223372036854775807, 1, 1, 0),
                                   (1699745160, 60, 'b', 9223372036854775807, 1, 1, 0);
    )sql");
    const double now = sunday + 9.0 * 86'400 + 1234;
    for (const auto& [calendar, offset] : {std::pair{&utc, std::int64_t{0}}, std::pair{&kolkata, kolkataOffset}}) {
        SCOPED_TRACE(calendar->timeZoneIdentifier());
        EXPECT_EQ(stored.grid(now, *calendar), stored.groupedBySQLite(now - TrafficFigures::week, now, offset));
    }

    // The stored rows' sums held at the largest count, and so do later additions.
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    const Date saturday{sunday - 2700};  // 23:15
    ASSERT_TRUE(stored.database->addTraffic(std::vector{row(sunday - 2000, "c", largest, 1)}));
    const auto sums = stored.database->quarterHourSums(saturday, Date{sunday});
    ASSERT_TRUE(sums);
    ASSERT_EQ(sums->size(), 1u);
    EXPECT_EQ(sums->front().bucket, saturday);
    EXPECT_EQ(sums->front().bytesIn, largest);
    EXPECT_EQ(sums->front().bytesOut, 3);
}

}  // namespace
}  // namespace sentora
