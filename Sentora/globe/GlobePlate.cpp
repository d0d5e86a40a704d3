#include "globe/GlobePlate.h"

#include <QPainterPath>
#include <QPen>

#include "globe/GlobeCanvas.h"

namespace sentora::GlobePlate {
namespace {

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

void draw(GlobeCanvas& canvas, const QRectF& plate, double cornerRadius, const QColor& border, bool shadow) {
    if (shadow) {
        // A blur would cost a layer per label; two widening translucent plates read as one.
        canvas.fill(rounded(plate.translated(0, 3).adjusted(-2, -2, 2, 2), cornerRadius + 2),
                    QColor::fromRgbF(0, 0, 0, 0.15f));
        canvas.fill(rounded(plate.translated(0, 3), cornerRadius), QColor::fromRgbF(0, 0, 0, 0.25f));
    }
    const QPainterPath path = rounded(plate, cornerRadius);
    // Without a blur of what lies behind, the material is its tint: the kit's dark surface.
    canvas.fill(path, QColor(22, 18, 29, 150));
    canvas.fill(path, QColor::fromRgbF(0, 0, 0, 0.55f));
    canvas.stroke(rounded(plate.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5), QPen(border, 1));
}

}  // namespace sentora::GlobePlate
