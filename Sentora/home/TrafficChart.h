#pragma once

#include <QPointF>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "connections/TrafficCounters.h"

// Home's live traffic chart: the last two minutes of rate samples, bytes in as a smooth filled
// area and bytes out as a smooth line, against an axis of round figures on the trailing side.
namespace sentora::TrafficChart {

inline constexpr std::size_t sampleLimit = 120;

// The newest `sampleLimit` samples, oldest first.
std::span<const RateSample> window(std::span<const RateSample> rates);

// Round marks from 0 to at least the largest value: 1, 2 or 5 times a power of ten apart, at
// most five steps; a chart of zeros (or below one byte) runs to 1.
struct Axis {
    double top = 1;
    std::vector<double> marks;

    friend bool operator==(const Axis&, const Axis&) = default;
};
Axis axis(double largest);
// The marks' labels as transfer speeds in one unit, the one of the top mark, without needless
// decimals: "0 kB/s" … "500 kB/s", "0 MB/s", "0.2 MB/s" … "1 MB/s".
std::vector<std::string> markLabels(const std::vector<double>& marks);

// One cubic Bézier piece of a path: two control points and where it ends.
struct Cubic {
    QPointF control1;
    QPointF control2;
    QPointF end;

    friend bool operator==(const Cubic&, const Cubic&) = default;
};

// The centripetal Catmull-Rom curve (alpha 0.5) through every point, as cubic pieces from the
// first point: it passes through each point, never loops or overshoots between close points,
// and its ends are given their own point as outer neighbour.
std::vector<Cubic> catmullRom(std::span<const QPointF> points);

// The pieces as an SVG path ("M x y C …"); with `closeToBottom` the path goes down to `bottom`
// at the last point's x, back along it to the first point's x and closes (an area).
std::string svgPath(QPointF start, std::span<const Cubic> pieces, bool closeToBottom = false, double bottom = 0);

// Everything the chart draws in a `width` × `height` area: x from the first to the last sample's
// time, y from 0 at the bottom to the axis top at the top. A series that holds one value all
// along is one straight piece, however many samples it has: a quiet chart stays the same.
struct Geometry {
    std::string inArea;   // bytes in, closed to the bottom
    std::string outLine;  // bytes out, open
    struct Mark {
        double y = 0;
        std::string label;  // the value as a transfer speed

        friend bool operator==(const Mark&, const Mark&) = default;
    };
    std::vector<Mark> marks;

    friend bool operator==(const Geometry&, const Geometry&) = default;
};
Geometry geometry(std::span<const RateSample> rates, double width, double height);

}  // namespace sentora::TrafficChart
