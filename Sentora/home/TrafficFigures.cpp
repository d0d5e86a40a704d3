/*
 * Adds up traffic rows into a weekday-by-hour grid of bytes and into one day's statistics.
 * storedWeek and storedDay read the sums from the database and pass them to weekGrid and
 * dailyStats, which work on whatever sums they are given. withUnstored then tops up a stored day
 * with counts that are not in the database yet.
 */
#include "home/TrafficFigures.h"

#include "database/TrafficSample.h"
#include "foundation/Saturating.h"
#include "home/QuarterHourTraffic.h"
#include "rules/Rule.h"

namespace sentora {
namespace {

// The group of the rules the autopilot makes.
constexpr std::string_view autopilotGroup = "Autopilot";

}  // namespace

namespace TrafficFigures {

// The calendar's weekday counts from 1, the grid's rows from 0. Buckets that fall in the same
// weekday and hour add up, and both additions saturate, so a huge count stops at the limit instead
// of wrapping negative.
WeekGrid weekGrid(std::span<const tolva::TrafficSample> sums, const tolva::Calendar& calendar) {
    WeekGrid grid{};
    for (const auto& sum : sums) {
        const auto when = calendar.components(sum.bucket);
        auto& cell = grid[static_cast<std::size_t>(when.weekday - 1)][static_cast<std::size_t>(when.hour)];
        cell = tolva::saturatingAdd(cell, tolva::saturatingAdd(sum.bytesIn, sum.bytesOut));
    }
    return grid;
}

tolva::DailyStats dailyStats(std::span<const tolva::TrafficSample> sums, std::span<const tolva::Rule> rules,
                             tolva::Date day, const tolva::Calendar& calendar) {
    std::vector<tolva::DailyStats::Sample> samples;
    samples.reserve(sums.size());
    for (const auto& sum : sums) samples.push_back({sum.bucket, sum.flows, sum.blocked});
    std::vector<tolva::Date> reviews;
    for (const auto& rule : rules) {
        // Rules are picked by group only; their creation dates go to build together with the day
        // they are to be counted for.
        if (rule.group == autopilotGroup) reviews.push_back(rule.createdAt);
    }
    return tolva::DailyStats::build(samples, reviews, day, calendar);
}

WeekGrid storedWeek(tolva::TolvaDatabase* database, tolva::Date now, const tolva::Calendar& calendar) {
    if (!database) return {};
    const auto sums =
        QuarterHourTraffic::sums(*database, now.addingSeconds(-week), now, QuarterHourTraffic::Rows::overlapping);
    return weekGrid(sums, calendar);
}

tolva::DailyStats storedDay(tolva::TolvaDatabase* database, std::span<const tolva::Rule> rules, tolva::Date day,
                            const tolva::Calendar& calendar) {
    std::vector<tolva::TrafficSample> sums;
    const auto start = calendar.startOfDay(day);
    // With no database or no start of day the sums stay empty, yet the rules are still passed on,
    // so the reviews do not depend on stored traffic.
    if (database && start) {
        // Rows that began before the day are not the day's: only those that begin in it count.
        sums = QuarterHourTraffic::sums(*database, *start, day, QuarterHourTraffic::Rows::beginning);
    }
    return dailyStats(sums, rules, day, calendar);
}

tolva::DailyStats withUnstored(tolva::DailyStats stored, const tolva::DailyStats::Sample& unstored, tolva::Date day,
                               const tolva::Calendar& calendar) {
    // Building a day from the single sample assigns its hour by the same calendar as the stored
    // figures, so the two can be added hour by hour. The empty review list leaves the stored
    // reviews as they are.
    const auto added = tolva::DailyStats::build({unstored}, {}, day, calendar);
    stored.connections += added.connections;
    stored.blocked += added.blocked;
    for (std::size_t hour = 0; hour < stored.connectionsByHour.size(); ++hour) {
        stored.connectionsByHour[hour] += added.connectionsByHour[hour];
        stored.blockedByHour[hour] += added.blockedByHour[hour];
    }
    return stored;
}

}  // namespace TrafficFigures
}  // namespace sentora
