#include "kit/Canvas.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>

namespace sentora::Canvas {

double scaleOf(const QQuickItem& item) { return item.window() ? item.window()->effectiveDevicePixelRatio() : 1.0; }

QImage blank(const QQuickItem& item) {
    const double scale = scaleOf(item);
    QImage image(
        QSize(static_cast<int>(std::ceil(item.width() * scale)), static_cast<int>(std::ceil(item.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

std::unique_ptr<QPainter> painter(QImage& image, double scale) {
    auto painter = std::make_unique<QPainter>(&image);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->scale(scale, scale);
    return painter;
}

void lay(QPainter& painter, const QImage& layer, double opacity) {
    painter.save();
    painter.resetTransform();
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, layer);
    painter.restore();
}

}  // namespace sentora::Canvas
