/*
 * Walks a broken line once, measuring the point against each segment between neighbouring present
 * points and keeping the smallest distance.
 */
#include "geo/Polyline.h"

#include <algorithm>

namespace tolva::Polyline {
namespace {

double distanceToSegment(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared > 0) {
        // The clamp holds the foot of the perpendicular between the ends: u = 1.4 becomes 1, the
        // distance to b.
        const double u = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
        return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
    }
    return std::hypot(p.x - a.x, p.y - a.y);
}

}  // namespace

double distance(std::span<const std::optional<ScreenPoint>> line, ScreenPoint point) {
    double best = std::numeric_limits<double>::infinity();
    const ScreenPoint* previous = nullptr;  // the point before, within the current run
    for (const auto& entry : line) {
        if (!entry) {
            previous = nullptr;
            continue;
        }
        // The first point of a run is measured alone, so an isolated point still counts.
        const double d =
            previous ? distanceToSegment(point, *previous, *entry) : std::hypot(point.x - entry->x, point.y - entry->y);
        // With `best` first, std::min ignores a NaN distance.
        best = std::min(best, d);
        previous = &*entry;
    }
    return best;
}

}  // namespace tolva::Polyline
