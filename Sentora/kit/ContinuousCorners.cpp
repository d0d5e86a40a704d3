#include "kit/ContinuousCorners.h"

#include <algorithm>

namespace sentora::ContinuousCorners {
namespace {

// One corner as three cubic curves, symmetric about its diagonal; the points are distances from
// the corner along (first) and away from (second) the edge the path arrives on, in radii.
struct Point {
    double along;
    double across;
};
constexpr Point curves[] = {
    {1.08849323, 0},          {0.86840689, 0.02187411}, {0.63149399, 0.07491100},
    {0.37282392, 0.16905463}, {0.16905463, 0.37282392}, {0.07491100, 0.63149399},
    {0.02187411, 0.86840689}, {0, 1.08849323},          {0, reach},
};

// Adds the corner at `corner`; `in` points back along the arriving edge, `out` along the leaving one.
void addCorner(QPainterPath& path, QPointF corner, QPointF in, QPointF out, double radius) {
    const auto at = [&](Point p) { return corner + in * (p.along * radius) + out * (p.across * radius); };
    path.lineTo(at({reach, 0}));
    for (int index = 0; index < 9; index += 3)
        path.cubicTo(at(curves[index]), at(curves[index + 1]), at(curves[index + 2]));
}

}  // namespace

QPainterPath path(const QRectF& rect, double radius) {
    QPainterPath shape;
    if (radius <= 0 || rect.isEmpty()) {
        shape.addRect(rect);
        return shape;
    }
    const double half = std::min(rect.width(), rect.height()) / 2;
    if (radius * reach > half) {
        const double circular = std::min(radius, half);
        shape.addRoundedRect(rect, circular, circular);
        return shape;
    }
    shape.moveTo(rect.left() + radius * reach, rect.top());
    addCorner(shape, rect.topRight(), {-1, 0}, {0, 1}, radius);
    addCorner(shape, rect.bottomRight(), {0, -1}, {-1, 0}, radius);
    addCorner(shape, rect.bottomLeft(), {1, 0}, {0, -1}, radius);
    addCorner(shape, rect.topLeft(), {0, 1}, {1, 0}, radius);
    shape.closeSubpath();
    return shape;
}

QPainterPath insideStroke(const QRectF& rect, double radius, double width) {
    const double half = width / 2;
    return path(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half));
}

}  // namespace sentora::ContinuousCorners
