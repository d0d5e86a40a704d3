/*
 * Turns a latitude and longitude into a unit vector in the view frame, then scales and shifts it
 * onto the screen. The inverse recovers the depth from the unit sphere and undoes the turn. Both
 * directions use the same centre and radius, so a round trip needs these unchanged.
 */
#include "geo/Ortho.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolva {

Ortho::Vector Ortho::rotate(double lat, double lon) const {
    const double sinLat = std::sin(lat), cosLat = std::cos(lat);
    const double sinLat0 = std::sin(lat0), cosLat0 = std::cos(lat0);
    const double dLon = lon - lon0;
    const double sinDLon = std::sin(dLon), cosDLon = std::cos(dLon);
    return {
        cosLat * sinDLon,
        sinLat * cosLat0 - cosLat * sinLat0 * cosDLon,
        cosLat * cosLat0 * cosDLon + sinLat * sinLat0,
    };
}

Ortho::Projection Ortho::project(double lat, double lon, double height) const {
    const Vector v = rotate(lat, lon);
    const double lift = 1 + height;
    const double scale = lift * radius;
    // A point behind shows once its raised offset passes the unit disc: at height 0.1, when x² +
    // y² exceeds 1/1.21, about 0.826.
    const bool beyondRim = (v.x * v.x + v.y * v.y) * lift * lift > 1;
    return {v.z > 0 || beyondRim, {center.x + v.x * scale, center.y - v.y * scale}, v.z};
}

std::optional<Ortho::Place> Ortho::unproject(ScreenPoint point) const {
    const double dx = (point.x - center.x) / radius;
    const double dy = (center.y - point.y) / radius;
    const double rimDistance = dx * dx + dy * dy;
    // Written negated so that a NaN distance is rejected too.
    if (!(rimDistance <= 1)) return std::nullopt;
    const double z = std::sqrt(1 - rimDistance);
    const double sinLat0 = std::sin(lat0), cosLat0 = std::cos(lat0);
    return Place{
        // Rounding may carry the sine a hair past ±1 at the poles.
        std::asin(std::clamp(z * sinLat0 + dy * cosLat0, -1.0, 1.0)),
        wrapLongitude(lon0 + std::atan2(dx, z * cosLat0 - dy * sinLat0)),
    };
}

double Ortho::wrapLongitude(double angle) {
    constexpr double pi = std::numbers::pi;
    // fmod keeps the sign and stays within one turn, so a single correction suffices: 3π/2 becomes
    // -π/2.
    double r = std::fmod(angle, 2 * pi);
    if (r > pi) r -= 2 * pi;
    if (r < -pi) r += 2 * pi;
    return r;
}

}  // namespace tolva
