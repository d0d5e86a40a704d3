#pragma once

#include <cstdint>
#include <vector>

#include "database/TolvaDatabase.h"
#include "foundation/Date.h"

namespace sentora {

// The stored traffic added up per quarter hour, the unit every time zone's hours are made of.
// Whole quarters come from the sums the database keeps per quarter; only the parts of the range
// that are not whole quarters add up stored rows.
namespace QuarterHourTraffic {

inline constexpr std::int64_t step = tolva::TrafficSample::quarterHour;
using Rows = tolva::TolvaDatabase::TrafficRows;

// The sums of the rows of [start, end) (overlapping it, or beginning in it), in order;
// nothing when the database cannot be read.
std::vector<tolva::TrafficSample> sums(tolva::TolvaDatabase& database, tolva::Date start, tolva::Date end, Rows rows);

}  // namespace QuarterHourTraffic
}  // namespace sentora
