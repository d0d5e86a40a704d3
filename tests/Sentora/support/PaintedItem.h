#pragma once

#include <QImage>
#include <QPainter>
#include <QQuickPaintedItem>

namespace sentora {

// What a painted item draws at its size, on a clear image, without a window or a scene graph.
inline QImage painted(QQuickPaintedItem& item) {
    QImage image(item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

}  // namespace sentora
