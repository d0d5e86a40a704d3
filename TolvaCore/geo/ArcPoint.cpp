/*
 * Samples the great circle between two places by spherical interpolation: both ends become unit
 * vectors, each step blends them with sine weights, and the blend is turned back into angles in
 * radians plus a height.
 */
#include "geo/ArcPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolva {
namespace {

constexpr double degrees = std::numbers::pi / 180;

struct Vector3 {
    double x, y, z;
};

Vector3 unitVector(Coord place) {
    const double lat = place.lat * degrees, lon = place.lon * degrees;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

}  // namespace

std::vector<ArcPoint> ArcPoint::greatCircle(Coord from, Coord to, int segments) {
    const Vector3 p1 = unitVector(from), p2 = unitVector(to);
    // Rounding can push the dot product of equal or opposite vectors just past 1 or -1, where acos
    // would give NaN.
    const double omega = std::acos(std::clamp(p1.x * p2.x + p1.y * p2.y + p1.z * p2.z, -1.0, 1.0));
    const double sinOmega = std::sin(omega);
    // Nearly equal or opposite places have no single great circle: blend straight instead.
    const bool linear = sinOmega < 1e-9;
    const int n = std::max(segments, 1);
    // The peak grows with the angle between the places: 0.04 when they coincide, 0.2 at a quarter
    // turn, 0.36 when they are opposite.
    const double peak = 0.04 + 0.32 * omega / std::numbers::pi;

    std::vector<ArcPoint> points;
    points.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double a = linear ? 1 - t : std::sin((1 - t) * omega) / sinOmega;
        const double b = linear ? t : std::sin(t * omega) / sinOmega;
        const Vector3 p{a * p1.x + b * p2.x, a * p1.y + b * p2.y, a * p1.z + b * p2.z};
        // Halfway between opposite places the straight blend is close to the zero vector; the
        // floor keeps the division below finite.
        const double length = std::max(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1e-12);
        points.push_back({std::asin(std::clamp(p.z / length, -1.0, 1.0)), std::atan2(p.y, p.x),
                          std::sin(std::numbers::pi * t) * peak});
    }
    return points;
}

}  // namespace tolva
