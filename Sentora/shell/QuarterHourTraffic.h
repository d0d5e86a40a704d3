#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "database/TolvaDatabase.h"
#include "foundation/Date.h"

namespace sentora {

// The stored traffic added up per quarter hour, the unit every time zone's hours are made of.
// Quarters that have passed are read from the sums the database keeps per quarter, once, and
// kept: their rows change only when the application writes them, and the writer says so. Only
// the parts of the range that are not whole passed quarters add up stored rows.
class QuarterHourTraffic {
public:
    static constexpr std::int64_t step = tolva::TrafficSample::quarterHour;
    using Rows = tolva::TolvaDatabase::TrafficRows;

    // The sums of the rows of [start, end) (overlapping it, or beginning in it), in order;
    // nothing when the database cannot be read.
    std::vector<tolva::TrafficSample> sums(tolva::TolvaDatabase& database, tolva::Date start, tolva::Date end,
                                           Rows rows);
    // Rows beginning at `bucket` were written.
    void written(tolva::Date bucket);
    // Rows beginning before `date` were rewritten (compaction folds the older ones).
    void forgetBefore(tolva::Date date);

private:
    // Reads the quarters of [from, until) that are not kept yet.
    bool fill(tolva::TolvaDatabase& database, std::int64_t from, std::int64_t until);

    std::map<std::int64_t, std::optional<tolva::TrafficSample>> quarters_;  // none: a quarter without rows
};

}  // namespace sentora
