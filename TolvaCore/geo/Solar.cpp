#include "geo/Solar.h"

#include <cmath>
#include <numbers>

namespace tolva::Solar {
namespace {

constexpr double degrees = std::numbers::pi / 180;

// Seconds from 1970-01-01 00:00 UTC to the epoch J2000.0 (2000-01-01 12:00).
constexpr double j2000 = 946728000;

// Beyond this many seconds from 1970 (some three million years) a date means nothing here.
constexpr double readableSeconds = 1e14;

// An angle brought into -180 … 180 degrees.
double wrapped(double angle) {
    angle = std::fmod(angle + 180, 360);
    if (angle < 0) angle += 360;
    return angle - 180;
}

}  // namespace

Coord subsolarPoint(Date date) {
    // A date that is not a number, or out of all reach, counts as 1970's first moment.
    const double seconds = std::fabs(date.secondsSince1970) < readableSeconds ? date.secondsSince1970 : 0;
    const double n = (seconds - j2000) / 86400;  // days from J2000.0
    // The sun's mean longitude and mean anomaly, its ecliptic longitude and the obliquity.
    const double meanLongitude = 280.460 + 0.9856474 * n;
    const double anomaly = (357.528 + 0.9856003 * n) * degrees;
    const double longitude = (meanLongitude + 1.915 * std::sin(anomaly) + 0.020 * std::sin(2 * anomaly)) * degrees;
    const double obliquity = (23.439 - 0.0000004 * n) * degrees;
    const double rightAscension = std::atan2(std::cos(obliquity) * std::sin(longitude), std::cos(longitude)) / degrees;
    const double declination = std::asin(std::sin(obliquity) * std::sin(longitude)) / degrees;
    // The sun stands over the meridian where the sidereal time equals its right ascension.
    const double siderealTime = 280.46061837 + 360.98564736629 * n;
    return {declination, wrapped(rightAscension - std::fmod(siderealTime, 360))};
}

Daylight isNight(Coord place, Coord subsolar) {
    const double lat = place.lat * degrees, sunLat = subsolar.lat * degrees;
    const double c = std::cos(lat) * std::cos(sunLat) * std::cos((place.lon - subsolar.lon) * degrees) +
                     std::sin(lat) * std::sin(sunLat);
    return {c < -0.01, c};
}

}  // namespace tolva::Solar
