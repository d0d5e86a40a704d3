/*
 * Converts a heartbeat's per-second counters into plain coordinates and totals that a painter can
 * draw without further arithmetic. One pass sums bytes into points, a second joins the points with
 * curve segments, and a third collects blocked ticks and activity counts. The accessibility label
 * is then worded from those totals.
 */
#include "activity/HeartbeatShape.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Localization.h"

namespace sentora {

double HeartbeatShape::level(std::uint64_t bytes) {
    // The logarithm of zero is minus infinity, which the clamp would lift to the floor, so silence
    // needs its own answer.
    if (bytes == 0) return 0;
    // One byte gives 0 and is raised to 0.12, 1,000 bytes give about 0.43, and ten million or more
    // stay at 1.
    return std::clamp(std::log10(static_cast<double>(bytes)) / 7.0, floorLevel, 1.0);
}

HeartbeatShape HeartbeatShape::of(const Heartbeat* heartbeat, double width, double height) {
    HeartbeatShape shape;
    shape.baseline = 0.58 * height;
    // The baseline is already set here because a quiet strip still draws it.
    if (!heartbeat || heartbeat->isQuiet()) return shape;
    shape.quiet = false;

    const double y0 = shape.baseline;
    shape.points.reserve(pointCount);
    for (std::size_t i = 0; i < pointCount; ++i) {
        const std::uint64_t pair = heartbeat->bytes(2 * i) + heartbeat->bytes(2 * i + 1);
        // Level 0 lands on the baseline and level 1 at y = 1.5. Thirty points have 29 gaps, so the
        // last one sits exactly at the full width.
        shape.points.push_back({static_cast<double>(i) * width / (pointCount - 1), y0 - level(pair) * (y0 - 1.5)});
    }

    // Catmull-Rom through the points as cubic segments; no control point dips under the baseline.
    const auto at = [&](std::ptrdiff_t i) {
        // Clamping repeats the first and last points as their own missing neighbours.
        return shape.points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, pointCount - 1))];
    };
    for (std::ptrdiff_t i = 1; i < static_cast<std::ptrdiff_t>(pointCount); ++i) {
        const Point before = at(i - 2), from = at(i - 1), to = at(i), after = at(i + 1);
        Point control1{from.x + (to.x - before.x) / 6, from.y + (to.y - before.y) / 6};
        Point control2{to.x - (after.x - from.x) / 6, to.y - (after.y - from.y) / 6};
        // Since y grows downwards, the smaller value is the higher one.
        control1.y = std::min(control1.y, y0);
        control2.y = std::min(control2.y, y0);
        shape.segments.push_back({control1, control2, to});
    }

    for (std::size_t second = 0; second < Heartbeat::seconds; ++second) {
        if (heartbeat->bytes(second) > 0) ++shape.activeSeconds;
        if (heartbeat->blocks(second) > 0) {
            shape.blocked += heartbeat->blocks(second);
            shape.blockedTicks.push_back(static_cast<double>(second) * width / Heartbeat::seconds);
        }
    }
    const std::size_t last = Heartbeat::seconds - 1;
    if (heartbeat->bytes(last) > 0 || heartbeat->blocks(last) > 0) {
        shape.liveDot = LiveDot{{width - 2, shape.points.back().y}, heartbeat->blocks(last) > 0};
    }
    return shape;
}

std::string HeartbeatShape::accessibilityLabel() const {
    if (quiet) return tolva::localized("Quiet for the last minute");
    if (blocked > 0) {
        return tolva::localizedFormat("Active %lld of the last 60 seconds, %lld blocked", {activeSeconds, blocked});
    }
    return tolva::localizedFormat("Active %lld of the last 60 seconds", {activeSeconds});
}

}  // namespace sentora
