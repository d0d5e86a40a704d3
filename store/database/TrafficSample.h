#pragma once

#include <cstdint>
#include <string>

#include "foundation/Date.h"

namespace tolva {

// One row of per-app traffic counters: the bucket's start, its length in seconds (60, 3600 or
// 86400) and the counts of that app in it.
struct TrafficSample {
    static constexpr std::int64_t minute = 60;
    static constexpr std::int64_t hour = 3600;
    static constexpr std::int64_t day = 86400;
    // The unit of the kept sums (the `traffic_quarters` table): every time zone's hours are
    // made of quarter hours.
    static constexpr std::int64_t quarterHour = 900;

    Date bucket;
    std::int64_t span = minute;
    std::string appKey;
    std::int64_t bytesIn = 0;
    std::int64_t bytesOut = 0;
    std::int64_t flows = 0;
    std::int64_t blocked = 0;

    friend bool operator==(const TrafficSample&, const TrafficSample&) = default;
};

}  // namespace tolva
