#include "kit/BackdropPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "kit/Theme.h"

namespace sentora {
namespace {

constexpr double glowAcross = 0.62;
constexpr double glowRadius = 820;
constexpr double glowStrength = 0.95;
constexpr double sparkAcross = 0.15;
constexpr double sparkRadius = 600;
constexpr double sparkStrength = 0.18;

// A disc of `colour` at `strength` in its centre, fading evenly to nothing at `radius`.
QRadialGradient fading(const QPointF& centre, double radius, const QColor& colour, double strength) {
    QRadialGradient gradient(centre, radius);
    QColor inner = colour;
    inner.setAlphaF(static_cast<float>(strength));
    QColor outer = colour;
    outer.setAlpha(0);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, outer);
    return gradient;
}

}  // namespace

QImage backdropPicture(const BackdropLook& look, const QSizeF& size, const QSize& pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || size.isEmpty()) return image;
    image.fill(Qt::transparent);
    const QRectF area(QPointF(0, 0), size);
    QPainter painter(&image);
    painter.scale(pixels.width() / size.width(), pixels.height() / size.height());
    QLinearGradient fall(area.topLeft(), area.bottomLeft());
    fall.setColorAt(0, look.top);
    fall.setColorAt(1, theme::backdropBase);
    painter.fillRect(area, fall);
    painter.fillRect(area, fading(QPointF(glowAcross * size.width(), 0), glowRadius, look.glow, glowStrength));
    painter.fillRect(
        area, fading(QPointF(sparkAcross * size.width(), size.height()), sparkRadius, look.spark, sparkStrength));
    return image;
}

}  // namespace sentora
