/*
 * Splits a time range at quarter-hour borders so that the stored quarter sums serve its middle and
 * only the two ends add up rows. The three reads are joined in time order, and a failure of any
 * one gives an empty result rather than a partial sum.
 */
#include "home/QuarterHourTraffic.h"

#include <cmath>

namespace sentora::QuarterHourTraffic {
namespace {

std::int64_t floorToStep(double seconds) { return static_cast<std::int64_t>(std::floor(seconds / step)) * step; }

std::int64_t ceilToStep(double seconds) { return static_cast<std::int64_t>(std::ceil(seconds / step)) * step; }

tolva::Date dateOf(std::int64_t seconds) { return tolva::Date{static_cast<double>(seconds)}; }

}  // namespace

std::vector<tolva::TrafficSample> sums(tolva::TolvaDatabase& database, tolva::Date start, tolva::Date end, Rows rows) {
    const std::int64_t headEnd = ceilToStep(std::trunc(start.secondsSince1970));
    const std::int64_t passed = floorToStep(std::trunc(end.secondsSince1970));
    // No whole quarter lies between the borders, so one read covers the range. With a step of 900,
    // 1000 to 2000 gives 1800 for both borders; 1000 to 4000 gives 1800 and 3600, hence three
    // parts.
    if (passed <= headEnd) {
        auto read = database.trafficSums(start, end, step, rows);
        return read ? std::move(*read) : std::vector<tolva::TrafficSample>();
    }
    // The part before the first whole quarter, with what overlaps the start; then the whole
    // quarters; then the quarter under way.
    auto head = database.trafficSums(start, dateOf(headEnd), step, rows);
    if (!head) return {};
    auto whole = database.quarterHourSums(dateOf(headEnd), dateOf(passed));
    if (!whole) return {};
    // Counts only rows that begin here, whatever the caller asked for, so a row reaching over the
    // border is not added again.
    auto tail = database.trafficSums(dateOf(passed), end, step, Rows::beginning);
    if (!tail) return {};
    std::vector<tolva::TrafficSample> result = std::move(*head);
    result.reserve(result.size() + whole->size() + tail->size());
    result.insert(result.end(), std::make_move_iterator(whole->begin()), std::make_move_iterator(whole->end()));
    result.insert(result.end(), std::make_move_iterator(tail->begin()), std::make_move_iterator(tail->end()));
    return result;
}

}  // namespace sentora::QuarterHourTraffic
