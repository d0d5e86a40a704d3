#pragma once

#include <QColor>
#include <QRectF>

namespace sentora {

class GlobeCanvas;

// The dark glass behind the labels drawn over the globe.
namespace GlobePlate {

// A rounded plate with a thin border of `border` inside its edge, casting a soft shadow when
// `shadow` is set.
void draw(GlobeCanvas& canvas, const QRectF& plate, double cornerRadius, const QColor& border, bool shadow = false);

}  // namespace GlobePlate

}  // namespace sentora
