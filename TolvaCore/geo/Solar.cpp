#include "geo/Solar.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tolva::Solar {
namespace {

constexpr double degrees = std::numbers::pi / 180;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Leap days from year 1 up to and including `year` (proleptic Gregorian calendar).
std::int64_t leapDaysThrough(std::int64_t year) {
    return floorDiv(year, 4) - floorDiv(year, 100) + floorDiv(year, 400);
}

// Days from 1970-01-01 to the first day of `year`.
std::int64_t daysBeforeYear(std::int64_t year) {
    return 365 * (year - 1970) + leapDaysThrough(year - 1) - leapDaysThrough(1969);
}

// Beyond this many seconds from 1970 (some three million years) a date has no calendar reading.
constexpr double readableSeconds = 1e14;

// The UTC calendar reading the formulas need. A date without a reading (not a number, or out of
// the calendar's range) counts as midnight of the first day of the year.
struct UTCReading {
    int dayOfYear = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

UTCReading utcReading(Date date) {
    const double seconds = date.secondsSince1970;
    if (!(std::fabs(seconds) < readableSeconds)) return {};
    const double wholeDays = std::floor(seconds / 86400);
    const auto days = static_cast<std::int64_t>(wholeDays);
    const auto secondOfDay = static_cast<int>(std::floor(seconds - wholeDays * 86400));
    // A first guess of the year from the mean year length, then corrected by whole years.
    auto year = static_cast<std::int64_t>(std::floor(1970 + static_cast<double>(days) / 365.2425));
    while (daysBeforeYear(year) > days) --year;
    while (daysBeforeYear(year + 1) <= days) ++year;
    return {static_cast<int>(days - daysBeforeYear(year)) + 1, secondOfDay / 3600, secondOfDay / 60 % 60,
            secondOfDay % 60};
}

}  // namespace

Coord subsolarPoint(Date date) {
    const UTCReading utc = utcReading(date);
    const double hoursFromNoon = utc.hour + utc.minute / 60.0 + utc.second / 3600.0 - 12;
    // 2π / 365, also in leap years.
    const double gamma = (hoursFromNoon / 24 + utc.dayOfYear - 1) * 0.01721420632103996;
    const double equationOfTime = 229.18 * (0.000075 + 0.001868 * std::cos(gamma) - 0.032077 * std::sin(gamma) -
                                            0.014615 * std::cos(2 * gamma) - 0.040849 * std::sin(2 * gamma));
    const double declination = 0.006918 - 0.399912 * std::cos(gamma) + 0.070257 * std::sin(gamma) -
                               0.006758 * std::cos(2 * gamma) + 0.000907 * std::sin(2 * gamma) -
                               0.002697 * std::cos(3 * gamma) + 0.00148 * std::sin(3 * gamma);
    double lon = -15 * (hoursFromNoon + equationOfTime / 60);
    if (lon > 180) {
        lon -= 360;
    } else if (lon < -180) {
        lon += 360;
    }
    return {declination / degrees, lon};
}

Daylight isNight(Coord place, Coord subsolar) {
    const double lat = place.lat * degrees, sunLat = subsolar.lat * degrees;
    const double c = std::cos(lat) * std::cos(sunLat) * std::cos((place.lon - subsolar.lon) * degrees) +
                     std::sin(lat) * std::sin(sunLat);
    return {c < -0.01, c};
}

}  // namespace tolva::Solar
