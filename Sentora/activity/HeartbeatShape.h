#pragma once

#include <optional>
#include <string>
#include <vector>

#include "connections/TrafficCounters.h"

namespace sentora {

// The drawing of one destination's last minute in a strip of w × h points: a smoothed curve of
// the bytes of each pair of seconds, red ticks where attempts were blocked, and a dot at the right
// end while the destination is active now. y grows downwards.
struct HeartbeatShape {
    struct Point {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // A cubic segment from the previous point to `end`.
    struct Segment {
        Point control1;
        Point control2;
        Point end;
    };
    struct LiveDot {
        Point centre;
        bool blocked = false;  // red whatever the tint
    };

    static constexpr std::size_t pointCount = 30;
    static constexpr double floorLevel = 0.12;

    double baseline = 0;
    bool quiet = true;                 // only a faint baseline is drawn
    std::vector<Point> points;         // 30 while not quiet
    std::vector<Segment> segments;     // from points[0], one per later point
    std::vector<double> blockedTicks;  // x of each second with blocked attempts
    std::optional<LiveDot> liveDot;
    int activeSeconds = 0;
    std::uint64_t blocked = 0;

    // The shape of `heartbeat` (none: quiet) in a strip of `width` × `height`.
    static HeartbeatShape of(const Heartbeat* heartbeat, double width, double height);

    // 0 for nothing moved, else log10(bytes) / 7 held between 0.12 and 1.
    static double level(std::uint64_t bytes);

    // "Quiet for the last minute", or how many seconds were active and how many attempts blocked.
    std::string accessibilityLabel() const;
};

}  // namespace sentora
