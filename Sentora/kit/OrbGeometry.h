#pragma once

#include <QPointF>

namespace sentora {

// Where the kill-switch orb reaches: it is drawn `size` across in a frame half as large again,
// which leaves room for its halo, and the whole circle inscribed in that frame takes clicks.
struct OrbGeometry {
    static constexpr double frameScale = 1.5;

    double size;

    double frame() const { return frameScale * size; }
    // A point in the frame's own coordinates.
    bool hits(QPointF point) const {
        const double radius = frame() / 2;
        const QPointF offset = point - QPointF(radius, radius);
        return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
    }
};

}  // namespace sentora
