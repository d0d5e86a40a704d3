#include "kit/Canvas.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>

namespace sentora::Canvas {

double scaleOf(const QQuickItem& item) { return item.window() ? item.window()->effectiveDevicePixelRatio() : 1.0; }

QSize pixels(const QSizeF& size, double scale) {
    return {static_cast<int>(std::ceil(size.width() * scale)), static_cast<int>(std::ceil(size.height() * scale))};
}

QImage blank(const QQuickItem& item) {
    QImage image(pixels(item.size(), scaleOf(item)), QImage::Format_ARGB32_Premultiplied);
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
