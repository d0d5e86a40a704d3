#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "foundation/Calendar.h"
#include "foundation/Date.h"
#include "wording/DailyStats.h"

namespace tolva {
class TolvaDatabase;
struct Rule;
struct TrafficSample;
}  // namespace tolva

namespace sentora {

// The traffic figures of the home dashboard.
namespace TrafficFigures {

// Bytes received and sent by weekday (row 0 Sunday … row 6 Saturday) and hour of the day.
using WeekGrid = std::array<std::array<std::int64_t, 24>, 7>;

inline constexpr double week = 604'800;

// The grid of the sums of a week's rows; a cell holds at most the largest count.
WeekGrid weekGrid(std::span<const tolva::TrafficSample> sums, const tolva::Calendar& calendar);

// The day that holds `day`, from the sums of its rows: connections and blocks per hour, and the
// autopilot's rules made that day as its reviews.
tolva::DailyStats dailyStats(std::span<const tolva::TrafficSample> sums, std::span<const tolva::Rule> rules,
                             tolva::Date day, const tolva::Calendar& calendar);

// The same figures of the traffic stored in the shared database; zeros without one.
// The week up to `now`.
WeekGrid storedWeek(tolva::TolvaDatabase* database, tolva::Date now, const tolva::Calendar& calendar);
// The day that holds `day`, up to `day`.
tolva::DailyStats storedDay(tolva::TolvaDatabase* database, std::span<const tolva::Rule> rules, tolva::Date day,
                            const tolva::Calendar& calendar);
// The stored day with the counts not stored yet (the unfinished minute) added at their hour; a
// sample outside the day that holds `day` adds nothing.
tolva::DailyStats withUnstored(tolva::DailyStats stored, const tolva::DailyStats::Sample& unstored, tolva::Date day,
                               const tolva::Calendar& calendar);

}  // namespace TrafficFigures
}  // namespace sentora
