/*
 * Sums the traffic samples of the day around `now` into 24 hourly counters, then derives the day's
 * totals from those counters, so totals and hours rest on the same samples. Additions saturate
 * instead of overflowing.
 */
#include "wording/DailyStats.h"

#include <algorithm>
#include <numeric>

#include "foundation/Saturating.h"

namespace tolva {

const DailyStats DailyStats::empty{};

DailyStats DailyStats::build(const std::vector<Sample>& samples, const std::vector<Date>& reviewDates, Date now,
                             const Calendar& calendar) {
    const Date start = calendar.startOfDay(now).value_or(now);
    const Date end = calendar.addingDays(start, 1).value_or(now);
    // The range is half-open: a sample exactly at `end` belongs to tomorrow. If the calendar gives
    // neither bound, both are `now` and nothing matches.
    const auto inDay = [&](Date date) { return date >= start && date < end; };

    DailyStats stats;
    for (const auto& sample : samples) {
        if (!inDay(sample.bucket)) continue;
        // The clamp keeps the index inside the 24 slots whatever hour the calendar returns.
        const auto hour = static_cast<std::size_t>(std::clamp(calendar.components(sample.bucket).hour, 0, 23));
        // Stored counters may already stand at the largest count: they stay there.
        stats.connectionsByHour[hour] = saturatingAdd(stats.connectionsByHour[hour], sample.flows);
        stats.blockedByHour[hour] = saturatingAdd(stats.blockedByHour[hour], sample.blocked);
    }
    stats.aiReviews = std::ranges::count_if(reviewDates, inDay);
    const auto total = [](const Hours& hours) {
        return std::accumulate(hours.begin(), hours.end(), std::int64_t{0}, saturatingAdd<std::int64_t>);
    };
    stats.connections = total(stats.connectionsByHour);
    stats.blocked = total(stats.blockedByHour);
    return stats;
}

}  // namespace tolva
