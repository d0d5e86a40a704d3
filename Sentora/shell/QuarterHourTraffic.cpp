#include "shell/QuarterHourTraffic.h"

#include <cmath>

namespace sentora {
namespace {

// Kept quarters further back than this before the latest asked for are let go.
constexpr std::int64_t keptSpan = 8 * 86'400;

std::int64_t floorToStep(double seconds) {
    return static_cast<std::int64_t>(std::floor(seconds / QuarterHourTraffic::step)) * QuarterHourTraffic::step;
}

std::int64_t ceilToStep(double seconds) {
    return static_cast<std::int64_t>(std::ceil(seconds / QuarterHourTraffic::step)) * QuarterHourTraffic::step;
}

tolva::Date dateOf(std::int64_t seconds) { return tolva::Date{static_cast<double>(seconds)}; }

}  // namespace

std::vector<tolva::TrafficSample> QuarterHourTraffic::sums(tolva::TolvaDatabase& database, tolva::Date start,
                                                           tolva::Date end, Rows rows) {
    const std::int64_t headEnd = ceilToStep(std::trunc(start.secondsSince1970));
    const std::int64_t passed = floorToStep(std::trunc(end.secondsSince1970));
    if (passed <= headEnd) {
        auto read = database.trafficSums(start, end, step, rows);
        return read ? std::move(*read) : std::vector<tolva::TrafficSample>();
    }
    // The part before the first whole quarter, with what overlaps the start; then the kept
    // quarters; then the quarter under way.
    auto head = database.trafficSums(start, dateOf(headEnd), step, rows);
    if (!head || !fill(database, headEnd, passed)) return {};
    auto tail = database.trafficSums(dateOf(passed), end, step, Rows::beginning);
    if (!tail) return {};
    std::vector<tolva::TrafficSample> result = std::move(*head);
    for (auto at = quarters_.lower_bound(headEnd); at != quarters_.end() && at->first < passed; ++at) {
        if (at->second) result.push_back(*at->second);
    }
    result.insert(result.end(), tail->begin(), tail->end());
    std::erase_if(quarters_, [&](const auto& quarter) { return quarter.first < passed - keptSpan; });
    return result;
}

bool QuarterHourTraffic::fill(tolva::TolvaDatabase& database, std::int64_t from, std::int64_t until) {
    std::int64_t quarter = from;
    while (quarter < until) {
        if (quarters_.contains(quarter)) {
            quarter += step;
            continue;
        }
        // One read of the stored quarter sums for each run of quarters not kept yet.
        std::int64_t runEnd = quarter + step;
        while (runEnd < until && !quarters_.contains(runEnd)) runEnd += step;
        auto read = database.quarterHourSums(dateOf(quarter), dateOf(runEnd));
        if (!read) return false;
        for (std::int64_t empty = quarter; empty < runEnd; empty += step) quarters_[empty] = std::nullopt;
        for (auto& sum : *read) quarters_[floorToStep(sum.bucket.secondsSince1970)] = std::move(sum);
        quarter = runEnd;
    }
    return true;
}

void QuarterHourTraffic::written(tolva::Date bucket) { quarters_.erase(floorToStep(bucket.secondsSince1970)); }

void QuarterHourTraffic::forgetBefore(tolva::Date date) {
    // A quarter that begins before `date` may hold a rewritten row.
    quarters_.erase(quarters_.begin(), quarters_.lower_bound(ceilToStep(date.secondsSince1970)));
}

}  // namespace sentora
