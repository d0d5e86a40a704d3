/*
 * Checks how the database keeps traffic counters: adding rows per bucket, span and app, reading
 * them by time range, summing them into equal steps and folding old rows into longer ones. The
 * tests write through the database's own calls and read back through the matching query, so a
 * stored row is judged by what a reader gets. Times are in seconds, and several calls pass
 * fractions to pin down that range bounds and cut-offs work in whole seconds. Host traffic and
 * rule usage have their own rules for merging and time, covered by the last tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "StoreTestSupport.h"
#include "database/TolvaDatabase.h"

namespace tolva {
namespace {

constexpr std::int64_t minute = TrafficSample::minute;
constexpr std::int64_t hour = TrafficSample::hour;
constexpr std::int64_t day = TrafficSample::day;

// Derives the four counters from flows with different factors, so that a mixed-up column shows: 3
// flows give 30 bytes in, 300 out and 1 blocked. Because flows / 2 rounds down, merged rows equal
// one sample of the summed flows only while at most one of the added counts is odd: 1, 2 and 4
// give 0 + 1 + 2 = 3 = 7 / 2, but 1 and 1 would give 0 instead of 1.
TrafficSample sample(std::int64_t bucket, std::int64_t span, const char* app, std::int64_t flows) {
    return {.bucket = Date{static_cast<double>(bucket)},
            .span = span,
            .appKey = app,
            .bytesIn = 10 * flows,
            .bytesOut = 100 * flows,
            .flows = flows,
            .blocked = flows / 2};
}

class TrafficStatistics : public ::testing::Test {
protected:
    std::shared_ptr<TolvaDatabase> database = testing::inMemoryDatabase();

    // Sorts by bucket, span and app, so that comparisons do not depend on the order in which the
    // database returns rows. A failed query makes value() throw, which fails the test.
    std::vector<TrafficSample> allRows() {
        auto rows = database->traffic(Date{-1e12}, Date{1e12}).value();
        std::ranges::sort(rows, {}, [](const TrafficSample& s) { return std::tuple(s.bucket, s.span, s.appKey); });
        return rows;
    }
};

TEST_F(TrafficStatistics, CountersOfOneBucketAddUp) {
    // Rows with the same bucket, span and app must add up within one call as well as across calls:
    // 1 + 2 here and 4 in the next call make 7. The hour row starts at the same second but has
    // another span, so it stays apart.
    ASSERT_TRUE(database->addTraffic(std::vector{sample(60, minute, "a", 1), sample(60, minute, "a", 2)}));
    ASSERT_TRUE(database->addTraffic(std::vector{sample(60, minute, "a", 4), sample(60, hour, "a", 8)}));
    ASSERT_TRUE(database->addTraffic({}));
    EXPECT_EQ(allRows(), (std::vector{sample(60, minute, "a", 7), sample(60, hour, "a", 8)}));
}

TEST_F(TrafficStatistics, RangeTakesEveryRowOverlappingIt) {
    constexpr std::int64_t t = 1'700'000'000;
    ASSERT_TRUE(database->addTraffic(std::vector{
        sample(t - 3600 * 5, day, "a", 1),  // began before t, still running
        sample(t + 3599, minute, "a", 2),   // last second of the range
        sample(t + 3600, minute, "a", 3),   // starts at the end: outside
        sample(t - 60, minute, "a", 4),     // ends exactly at t: outside
        sample(t + 60, minute, "b", 5),
    }));
    // Both bounds are cut to whole seconds. If the end stayed at t + 3600.9, the row that starts
    // at t + 3600 would fall inside the range.
    const auto overlapping = database->traffic(Date{t + 0.9}, Date{t + 3600.9});
    // Compared without sorting, so this also fixes that traffic returns rows by start time, not in
    // the order they were added.
    EXPECT_EQ(overlapping, (std::vector{sample(t - 3600 * 5, day, "a", 1), sample(t + 60, minute, "b", 5),
                                        sample(t + 3599, minute, "a", 2)}));
    EXPECT_EQ(database->traffic(Date{t}, Date{t + 3600}, "b"), (std::vector{sample(t + 60, minute, "b", 5)}));
}

TEST_F(TrafficStatistics, SumsPerStepTakeTheOverlappingRowsAndNeverOverflow) {
    constexpr std::int64_t t = 1'700'000'100;  // 1,700,000,100 is 100 s into its quarter hour
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    ASSERT_TRUE(database->addTraffic(std::vector{
        sample(t - 3600, hour, "a", 1),                             // began before the range, still running
        sample(t, minute, "a", 2), sample(t + 60, minute, "b", 4),  // same quarter hour, another app
        sample(t + 900, minute, "a", 8),                            // the next quarter hour
        sample(t + 5000, minute, "a", 16),                          // after the range
    }));
    // Both columns would pass the largest 64-bit value: bytesIn adds largest twice, flows adds 1
    // to largest. The sums must stop at largest instead of wrapping round or failing.
    ASSERT_TRUE(database->addTraffic(
        std::vector{TrafficSample{.bucket = Date{t + 1800.0}, .appKey = "big", .bytesIn = largest, .flows = largest},
                    TrafficSample{.bucket = Date{t + 1860.0}, .appKey = "big", .bytesIn = largest, .flows = 1}}));
    const auto sums = database->trafficSums(Date{t - 1.0}, Date{t + 1900.0}, 900).value();
    // The expected sums carry no app, because a step adds up the rows of different apps: 2 flows
    // of "a" and 4 of "b" become one sum of 6.
    auto sum = [](std::int64_t slot, std::int64_t flows) {
        return TrafficSample{.bucket = Date{static_cast<double>(slot)},
                             .span = 900,
                             .bytesIn = 10 * flows,
                             .bytesOut = 100 * flows,
                             .flows = flows,
                             .blocked = flows / 2};
    };
    // Steps start at multiples of their length, not at the start of the range. t is 900 *
    // 1,888,889, so quarter equals t here.
    const std::int64_t quarter = t - t % 900;
    // The hour row ends at t and the range starts at t - 1, so it overlaps by its last second. It
    // is counted in the step where it begins, quarter - 3600, which lies before the range.
    EXPECT_EQ(sums, (std::vector{sum(quarter - 3600, 1), sum(quarter, 2 + 4), sum(quarter + 900, 8),
                                 TrafficSample{.bucket = Date{static_cast<double>(quarter + 1800)},
                                               .span = 900,
                                               .bytesIn = largest,
                                               .flows = largest}}));
    // Only the rows that begin in the range: not the hour that began before it.
    EXPECT_EQ(database->trafficSums(Date{t - 1.0}, Date{t + 901.0}, 900, TolvaDatabase::TrafficRows::beginning),
              (std::vector{sum(quarter, 2 + 4), sum(quarter + 900, 8)}));
    // An empty range still takes what overlaps its start.
    EXPECT_EQ(database->trafficSums(Date{t - 1.0}, Date{t - 1.0}, 900), (std::vector{sum(quarter - 3600, 1)}));
    // A step of 0 cannot divide time into slots, so it comes back as an error.
    EXPECT_FALSE(database->trafficSums(Date{0}, Date{1}, 0));
}

constexpr std::int64_t now = 1'700'000'040;  // a multiple of 60 but not of 3600
// 604,800 seconds are seven days, a whole number of hours, so the cut-off lies as far into its
// hour as now does: 840 seconds, or 14 minutes.
constexpr std::int64_t minuteCutOff = now - 604'800;

TEST_F(TrafficStatistics, MinuteRowsOlderThanSevenDaysFoldIntoTheirHour) {
    const std::int64_t hourOfCutOff = minuteCutOff / hour * hour;
    ASSERT_TRUE(database->addTraffic(std::vector{
        sample(minuteCutOff, minute, "a", 1),        // exactly 7 days old: stays
        sample(minuteCutOff - 1, minute, "a", 2),    // one second older: folded
        sample(hourOfCutOff, minute, "a", 4),        // same hour, same app: same hour row
        sample(hourOfCutOff, minute, "b", 8),        // other app: its own hour row
        sample(hourOfCutOff - 60, minute, "a", 16),  // the hour before: its own hour row
    }));
    // The half second must not move the cut-off. At minuteCutOff + 0.5 the row that is exactly
    // seven days old would count as older and be folded too.
    ASSERT_TRUE(database->compactTraffic(Date{now + 0.5}));
    const auto once = allRows();
    EXPECT_EQ(once, (std::vector{sample(hourOfCutOff - hour, hour, "a", 16), sample(hourOfCutOff, hour, "a", 6),
                                 sample(hourOfCutOff, hour, "b", 8), sample(minuteCutOff, minute, "a", 1)}));
    // Compacting again at the same time must change nothing: hour rows already made are neither
    // counted twice nor turned into days this early.
    ASSERT_TRUE(database->compactTraffic(Date{now + 0.5}));
    EXPECT_EQ(allRows(), once);
}

TEST_F(TrafficStatistics, HourCrossingTheCutOffFoldsInTwoCallsAsInOne) {
    const std::int64_t hourStart = minuteCutOff / hour * hour;
    std::vector<TrafficSample> minutes;
    // Fills one hour with 60 minute rows of 1 to 60 flows, so a minute that is lost or counted
    // twice changes the total.
    for (std::int64_t m = 0; m < 60; ++m) minutes.push_back(sample(hourStart + m * minute, minute, "a", m + 1));
    ASSERT_TRUE(database->addTraffic(minutes));
    // The cut-off lies 14 minutes into this hour, so the first call folds minutes 0 to 13, with 1
    // + ... + 14 = 105 flows. The second call has to add the other 1,725 to the hour row that
    // already exists, not replace it.
    ASSERT_TRUE(database->compactTraffic(Date{now}));
    ASSERT_TRUE(database->compactTraffic(Date{now + hour}));

    auto reference = testing::inMemoryDatabase();
    ASSERT_TRUE(reference->addTraffic(minutes));
    ASSERT_TRUE(reference->compactTraffic(Date{now + hour}));
    // The reference folds the same minutes in one call. Comparing whole rows also covers the
    // blocked counts, which sample cannot predict here because many of the added flows are odd.
    EXPECT_EQ(allRows(), reference->traffic(Date{-1e12}, Date{1e12}).value());
    const auto rows = allRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].span, hour);
    EXPECT_EQ(rows[0].flows, 60 * 61 / 2);
}

TEST_F(TrafficStatistics, OldHoursBecomeDaysAndRowsPastAYearGo) {
    const std::int64_t retentionCutOff = now - TolvaDatabase::trafficRetention;
    // Rounded down to the start of its day, so that the minute row at + 60 and the hour row at +
    // 7200 both end up in the day row at this time, with 1 + 2 = 3 flows.
    const std::int64_t hundredDaysAgo = (now - 100 * day) / day * day;
    ASSERT_TRUE(database->addTraffic(std::vector{
        sample(hundredDaysAgo + 60, minute, "a", 1),  // minute to hour to day in one call
        sample(hundredDaysAgo + 7200, hour, "a", 2),
        sample(now - 89 * day, hour, "a", 4),  // under 90 days: stays an hour
        sample(retentionCutOff, day, "a", 8),  // exactly 366 days old: stays
        sample(retentionCutOff - 1, day, "a", 16),
        sample(retentionCutOff - 1, hour, "b", 32),
    }));
    // Age is judged by where a row begins: the day row that starts one second before the retention
    // cut-off goes, although most of its day lies after it.
    ASSERT_TRUE(database->compactTraffic(Date{now}));
    EXPECT_EQ(allRows(), (std::vector{sample(retentionCutOff, day, "a", 8), sample(hundredDaysAgo, day, "a", 3),
                                      sample(now - 89 * day, hour, "a", 4)}));
}

TEST_F(TrafficStatistics, HostSamplesShareTheirHourAndKeepAKnownCountry) {
    constexpr std::int64_t hourStart = 1'700'000'000 / hour * hour;
    HostTrafficSample first{.date = Date{hourStart + 59.9},
                            .appKey = "a",
                            .host = "h.example",
                            .country = "DE",
                            .org = "Org",
                            .bytesIn = 1,
                            .bytesOut = 2,
                            .flows = 1,
                            .blocked = 0};
    // Falls in the last second of the same hour and leaves country and org unset. Its counters
    // must be added to the first sample's row without wiping the "DE" and "Org" stored there.
    HostTrafficSample withoutCountry{.date = Date{hourStart + 3599.0},
                                     .appKey = "a",
                                     .host = "h.example",
                                     .bytesIn = 10,
                                     .bytesOut = 20,
                                     .flows = 1,
                                     .blocked = 1};
    ASSERT_TRUE(database->addHostTraffic(std::vector{first, withoutCountry}));
    HostTrafficSample expected{.date = Date{hourStart},
                               .appKey = "a",
                               .host = "h.example",
                               .country = "DE",
                               .org = "Org",
                               .bytesIn = 11,
                               .bytesOut = 22,
                               .flows = 2,
                               .blocked = 1};
    EXPECT_EQ(database->hostTraffic(Date{hourStart}, Date{hourStart + 1}), (std::vector{expected}));

    HostTrafficSample otherCountry = withoutCountry;
    otherCountry.country = "FR";
    HostTrafficSample nextHour = first;
    nextHour.date = Date{hourStart + 3600.0};
    HostTrafficSample otherApp = first;
    otherApp.appKey = "0";
    // The "FR" sample merges into the existing row, where a new known country replaces the old one
    // and the unset org leaves "Org" in place. The next hour and the other app get rows of their
    // own, which makes three, ordered by time and then app.
    ASSERT_TRUE(database->addHostTraffic(std::vector{otherCountry, nextHour, otherApp}));
    const auto rows = database->hostTraffic(Date{hourStart}, Date{hourStart + 7200.0}).value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].appKey, "0");
    EXPECT_EQ(rows[1].country, "FR");
    EXPECT_EQ(rows[1].org, "Org");
    EXPECT_EQ(rows[2].date, Date{hourStart + 3600.0});
    // Host rows are picked by their start, not by overlap as in traffic: the row of this hour
    // began a second too early, and the next one starts exactly at the excluded end.
    EXPECT_TRUE(database->hostTraffic(Date{hourStart + 1.0}, Date{hourStart + 3600.0})->empty());
}

TEST_F(TrafficStatistics, HostTrafficIsPrunedAfterAWeekAndCleared) {
    constexpr std::int64_t n = 1'700'000'000 / hour * hour;
    const auto at = [](std::int64_t seconds) {
        return HostTrafficSample{.date = Date{static_cast<double>(seconds)}, .appKey = "a", .host = "h", .flows = 1};
    };
    ASSERT_TRUE(database->addHostTraffic(std::vector{at(n - 604'800), at(n - 604'800 - hour)}));
    // As with compaction, the half second must not count, or the row that is exactly a week old
    // would be removed with the one an hour older.
    ASSERT_TRUE(database->pruneHostTraffic(Date{n + 0.5}));
    const auto kept = database->hostTraffic(Date{0}, Date{1e10}).value();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].date, Date{n - 604'800.0});
    ASSERT_TRUE(database->clearHostTraffic());
    EXPECT_TRUE(database->hostTraffic(Date{0}, Date{1e10})->empty());
}

TEST_F(TrafficStatistics, RuleUsageAddsHitsAndNeverMovesLastUsedBack) {
    const UUID rule = *UUID::parse("6F9619FF-8B86-4011-B42D-00CF4FC964FF");
    ASSERT_TRUE(database->recordRuleUsage({{rule, {2, Date{100.5}}}}));
    // The later call carries an earlier time, so the hits grow to 2 + 3 = 5 while the last use
    // stays at 100.5. That time keeps its fraction, unlike a traffic bucket.
    ASSERT_TRUE(database->recordRuleUsage({{rule, {3, Date{50}}}}));
    ASSERT_TRUE(database->recordRuleUsage({}));
    // Written as plain SQL because recordRuleUsage takes UUID values and could not store a
    // malformed identifier. Reading must leave out that row without failing the others, and must
    // accept the lower-case text as the same UUID as its upper-case form.
    ASSERT_TRUE(database->pool().write([](Connection& c) {
        return c.execute(
            "INSERT INTO rule_usage VALUES ('not-a-uuid', 1, 1);"
            "INSERT INTO rule_usage VALUES ('aaaaaaaa-0000-4000-8000-000000000001', 1, 7)");
    }));
    const auto usage = database->ruleUsage().value();
    EXPECT_EQ(usage,
              (std::unordered_map<UUID, RuleUsage>{
                  {rule, {5, Date{100.5}}}, {*UUID::parse("AAAAAAAA-0000-4000-8000-000000000001"), {1, Date{7}}}}));
}

}  // namespace
}  // namespace tolva
