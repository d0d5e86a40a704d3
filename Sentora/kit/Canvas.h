#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <memory>

class QQuickItem;

// The kit's painted items draw their layers into images of the item's pixels and lay them over
// each other: shadows and glows need a layer's coverage before they can blur it.
namespace sentora::Canvas {

// Device pixels per point of the window that shows the item (1 before it is shown).
double scaleOf(const QQuickItem& item);
// `size` points in whole pixels at `scale` pixels per point, a part pixel counted whole.
QSize pixels(const QSizeF& size, double scale);
// A transparent image of the item's pixels.
QImage blank(const QQuickItem& item);
// A smooth painter on `image` that draws in points.
std::unique_ptr<QPainter> painter(QImage& image, double scale);
// Lays a layer of the same pixels over what `painter` draws.
void lay(QPainter& painter, const QImage& layer, double opacity = 1.0);

}  // namespace sentora::Canvas
