#pragma once

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "geo/ScreenPoint.h"

// Hit tests on lines drawn on screen. A polyline is a run of optional points: an absent point
// (one hidden behind the globe) breaks the line, and no segment spans the gap.
namespace tolva::Polyline {

// The smallest distance from `point` to the polyline, or +∞ when it has no present point.
double distance(std::span<const std::optional<ScreenPoint>> line, ScreenPoint point);

// The value of the polyline nearest to `point` within `maxDistance` (inclusive), or nothing.
// Ties keep the earlier item. Items are pairs of a value and a polyline (any range of optional
// screen points).
template <class Items>
auto nearest(const Items& items, ScreenPoint point, double maxDistance)
    -> std::optional<std::remove_cvref_t<decltype(std::begin(items)->first)>> {
    using Value = std::remove_cvref_t<decltype(std::begin(items)->first)>;
    const Value* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& [value, line] : items) {
        const double d = distance(line, point);
        // A NaN distance compares false and never qualifies; +∞ never does either.
        if (!(d <= maxDistance) || !std::isfinite(d)) continue;
        if (best == nullptr || d < bestDistance) {
            best = &value;
            bestDistance = d;
        }
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

}  // namespace tolva::Polyline
