#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Date.h"

namespace tolva {

// Today's connections, blocks and automatic reviews, with an hourly breakdown for the home
// page's chart.
struct DailyStats {
    // One stored traffic bucket.
    struct Sample {
        Date bucket;
        std::int64_t flows = 0;
        std::int64_t blocked = 0;

        friend bool operator==(const Sample&, const Sample&) = default;
    };
    using Hours = std::array<std::int64_t, 24>;  // index 0 is 00:00–00:59

    std::int64_t connections = 0;  // sum of connectionsByHour
    std::int64_t blocked = 0;      // sum of blockedByHour
    std::int64_t aiReviews = 0;
    Hours connectionsByHour{};
    Hours blockedByHour{};

    static const DailyStats empty;

    // The day that holds `now`, from its start to the same wall time a day later: samples and
    // review dates outside it are left out.
    static DailyStats build(const std::vector<Sample>& samples, const std::vector<Date>& reviewDates, Date now,
                            const Calendar& calendar);

    friend bool operator==(const DailyStats&, const DailyStats&) = default;
};

}  // namespace tolva
