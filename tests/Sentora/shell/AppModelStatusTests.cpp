#include <gtest/gtest.h>

#include <numeric>

#include "support/ModelFixture.h"

namespace sentora {
namespace {

std::int64_t total(const TrafficFigures::WeekGrid& grid) {
    std::int64_t sum = 0;
    for (const auto& row : grid) sum = std::accumulate(row.begin(), row.end(), sum);
    return sum;
}

TEST(AppModelFigures, AMinuteTheModelWritesReachesTheWeekAndTheDayAtOnce) {
    ModelFixture fixture;
    fixture.services.database = *tolva::TolvaDatabase::inMemory();
    auto& model = fixture.make();
    fixture.scheduler.advance(3600);
    const auto now = fixture.scheduler.now();
    // A minute of the quarter that has just passed: the figures keep that quarter once read.
    const auto minute = tolva::Date{std::floor(now.secondsSince1970 / 900) * 900 - 60};
    model.recordMinuteTraffic(minute, {{"system:curl", {.bytesIn = 100, .bytesOut = 20, .flows = 2, .blocked = 1}}});
    EXPECT_EQ(total(model.weekActivityGrid()), 120);
    model.recordMinuteTraffic(minute, {{"path:/opt/app", {.bytesIn = 5, .bytesOut = 5, .flows = 1, .blocked = 1}}});
    EXPECT_EQ(total(model.weekActivityGrid()), 130);
    const auto today = model.dailyStats(now);
    // The minute may fall on the day before when the test runs just after midnight.
    if (tolva::Calendar::current().startOfDay(now) <= std::optional(minute)) {
        EXPECT_EQ(today.connections, 3);
        EXPECT_EQ(today.blocked, 2);
    }
}

TEST(AppModelFigures, WithoutADatabaseEveryFigureIsZero) {
    ModelFixture fixture;
    auto& model = fixture.make();
    EXPECT_EQ(model.weekActivityGrid(), TrafficFigures::WeekGrid{});
    EXPECT_EQ(model.dailyStats(fixture.scheduler.now()), tolva::DailyStats::empty);
}

}  // namespace
}  // namespace sentora
