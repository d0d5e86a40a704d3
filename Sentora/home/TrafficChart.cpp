/*
 * Turns rate samples into the axis marks and SVG path strings of a two-series chart. geometry
 * drives the rest: window cuts the samples to the newest ones, axis picks a scale from the largest
 * value of either direction, markLabels words its marks, and each series goes through catmullRom
 * and then svgPath. Both series share one scale and the same x positions, so their heights compare
 * directly. Nothing is kept between calls.
 */
#include "home/TrafficChart.h"

#include <fmt/format.h>
#include <QLineF>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "foundation/Localization.h"

namespace sentora::TrafficChart {

// The result is a view into the caller's samples, not a copy, so it is valid only as long as their
// storage.
std::span<const RateSample> window(std::span<const RateSample> rates) {
    return rates.size() > sampleLimit ? rates.last(sampleLimit) : rates;
}

// A fifth of the largest value is rounded up to 1, 2 or 5 times a power of ten, which bounds the
// steps at five. For 430 the rough step is 86 and the magnitude 10; 10, 20 and 50 are all too
// small, so the step stays at 100 and the marks run from 0 to 500.
Axis axis(double largest) {
    constexpr int steps = 5;
    Axis result;
    // Written as a negation so that NaN also ends up here; the logarithm below needs a positive
    // number.
    if (!(largest >= 1)) {
        result.marks = {0, 0.5, 1};
        return result;
    }
    const double rough = largest / steps;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude * 10;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (magnitude * factor >= rough) {
            step = magnitude * factor;
            break;
        }
    }
    result.top = std::ceil(largest / step) * step;
    // The half step of slack keeps the top mark when adding a fractional step repeatedly drifts
    // just past the top.
    for (double mark = 0; mark <= result.top + step / 2; mark += step) result.marks.push_back(mark);
    return result;
}

// The last mark must be the largest, since it picks the unit for all. A top of 500,000 gives kB,
// while a top of 1,000,000 reaches MB, so its mark at 200,000 reads 0.2. Beyond the last unit the
// numbers simply grow.
std::vector<std::string> markLabels(const std::vector<double>& marks) {
    static constexpr std::array<std::string_view, 5> units{"bytes", "kB", "MB", "GB", "TB"};
    const double top = marks.empty() ? 0 : marks.back();
    std::size_t unit = 0;
    double divisor = 1;
    while (unit + 1 < units.size() && top >= divisor * 1000) {
        divisor *= 1000;
        ++unit;
    }
    std::vector<std::string> labels;
    labels.reserve(marks.size());
    for (double mark : marks) {
        // Steps are 1, 2 or 5 times a power of ten: one decimal is the most a mark needs.
        std::string number = fmt::format("{:.1f}", mark / divisor);
        if (number.ends_with(".0")) number.resize(number.size() - 2);
        labels.push_back(tolva::localizedFormat("%@ %@/s", {number, std::string(units[unit])}));
    }
    return labels;
}

// Each piece runs from p1 to p2, and the neighbours p0 and p3 bend its control points. As reach is
// a square root, d1 * d1 is the plain distance. With equal distances of 1, a and n are both 6 and
// c1 becomes p1 + (p2 - p0) / 6, the uniform Catmull-Rom tangent.
std::vector<Cubic> catmullRom(std::span<const QPointF> points) {
    constexpr double epsilon = 1e-12;
    std::vector<Cubic> pieces;
    if (points.size() < 2) return pieces;
    pieces.reserve(points.size() - 1);
    // The distance between neighbours raised to alpha 0.5 weighs each tangent.
    const auto reach = [](QPointF a, QPointF b) { return std::sqrt(QLineF(a, b).length()); };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        const QPointF p0 = i == 0 ? p1 : points[i - 1];
        const QPointF p3 = i + 2 < points.size() ? points[i + 2] : p2;
        const double d1 = reach(p0, p1);
        const double d2 = reach(p1, p2);
        const double d3 = reach(p2, p3);
        QPointF c1 = p1;
        QPointF c2 = p2;
        // A zero distance, from an end point standing in as its own neighbour or from two
        // coinciding points, would make the divisor 0; the control point then stays on its end of
        // the piece.
        if (d1 > epsilon) {
            const double a = 2 * d1 * d1 + 3 * d1 * d2 + d2 * d2;
            const double n = 3 * d1 * (d1 + d2);
            c1 = (a * p1 - d2 * d2 * p0 + d1 * d1 * p2) / n;
        }
        if (d3 > epsilon) {
            const double b = 2 * d3 * d3 + 3 * d3 * d2 + d2 * d2;
            const double m = 3 * d3 * (d3 + d2);
            c2 = (b * p2 - d2 * d2 * p3 + d3 * d3 * p1) / m;
        }
        pieces.push_back({c1, c2, p2});
    }
    return pieces;
}

std::string svgPath(QPointF start, std::span<const Cubic> pieces, bool closeToBottom, double bottom) {
    std::string path = fmt::format("M {:.2f} {:.2f}", start.x(), start.y());
    path.reserve(path.size() + pieces.size() * 48);
    for (const auto& piece : pieces) {
        path += fmt::format(" C {:.2f} {:.2f} {:.2f} {:.2f} {:.2f} {:.2f}", piece.control1.x(), piece.control1.y(),
                            piece.control2.x(), piece.control2.y(), piece.end.x(), piece.end.y());
    }
    if (closeToBottom) {
        // Without pieces the path never leaves the start, so the closing line drops straight down
        // from there.
        const double lastX = pieces.empty() ? start.x() : pieces.back().end.x();
        path += fmt::format(" L {:.2f} {:.2f} L {:.2f} {:.2f} Z", lastX, bottom, start.x(), bottom);
    }
    return path;
}

Geometry geometry(std::span<const RateSample> rates, double width, double height) {
    const auto samples = window(rates);
    double largest = 0;
    for (const auto& sample : samples) {
        largest = std::max({largest, static_cast<double>(sample.bytesIn), static_cast<double>(sample.bytesOut)});
    }
    const auto scale = axis(largest);
    // SVG's y grows downwards: 0 bytes lies at the height and the axis top at 0. The top is never
    // 0, so the division holds even for an empty chart.
    const auto y = [&](double value) { return height - value / scale.top * height; };

    Geometry result;
    const auto labels = markLabels(scale.marks);
    for (std::size_t i = 0; i < scale.marks.size(); ++i) result.marks.push_back({y(scale.marks[i]), labels[i]});
    // A curve needs two points; with fewer, the marks are still returned and both paths stay
    // empty.
    if (samples.size() < 2) return result;

    const double first = samples.front().date.secondsSince1970;
    const double span = samples.back().date.secondsSince1970 - first;
    std::vector<QPointF> in;
    std::vector<QPointF> out;
    in.reserve(samples.size());
    out.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples come a second apart; equal times fall back to their place in the list.
        const double share = span > 0 ? (samples[i].date.secondsSince1970 - first) / span
                                      : static_cast<double>(i) / static_cast<double>(samples.size() - 1);
        const double x = share * width;
        in.emplace_back(x, y(static_cast<double>(samples[i].bytesIn)));
        out.emplace_back(x, y(static_cast<double>(samples[i].bytesOut)));
    }
    // Reducing a flat series to its two ends makes its path independent of the samples' number and
    // spacing: 120 equal samples give one piece instead of 119. Equal counts map to exactly equal
    // heights, so comparing with == is enough.
    const auto straightenFlat = [](std::vector<QPointF>& points) {
        if (std::ranges::all_of(points, [&](const QPointF& point) { return point.y() == points.front().y(); })) {
            points = {points.front(), points.back()};
        }
    };
    straightenFlat(in);
    straightenFlat(out);
    result.inArea = svgPath(in.front(), catmullRom(in), true, height);
    result.outLine = svgPath(out.front(), catmullRom(out));
    return result;
}

}  // namespace sentora::TrafficChart
