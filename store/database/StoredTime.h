#pragma once

#include <cmath>
#include <cstdint>

#include "foundation/Date.h"

namespace tolva {

// A date as whole seconds since 1970, the fraction cut off towards zero, as the INTEGER time
// columns hold it. Dates beyond the 64-bit range (which no caller passes) are held at its ends
// rather than overflowing.
inline std::int64_t wholeSeconds(Date date) {
    constexpr double limit = 9.2e18;  // inside the range, with room for a day's arithmetic
    const double seconds = std::trunc(date.secondsSince1970);
    if (std::isnan(seconds)) return 0;
    if (seconds >= limit) return static_cast<std::int64_t>(limit);
    if (seconds <= -limit) return static_cast<std::int64_t>(-limit);
    return static_cast<std::int64_t>(seconds);
}

inline Date dateOfSeconds(std::int64_t seconds) { return Date{static_cast<double>(seconds)}; }

}  // namespace tolva
