/*
 * Draws large shapes from stored pixels once they have been asked for twice. A first request only
 * notes the shape among the candidates and returns false, so the caller paints it; the second
 * renders it into an image of its own, and later ones reuse that image. One clock stamps both
 * tables, and the entry with the oldest stamp gives way.
 */
#include "globe/PaintMemo.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>

namespace sentora {
namespace {

// Shapes smaller than this many pixels cost less to draw than to compare; larger ones are not kept.
constexpr qint64 smallestKept = 64 * 64;
constexpr qint64 largestKept = 4096LL * 4096;

}  // namespace

bool PaintMemo::fill(QPainter& painter, const QPainterPath& path, const QBrush& brush, RasterBatch* raster) {
    return draw(painter, path, std::nullopt, brush, raster);
}

bool PaintMemo::stroke(QPainter& painter, const QPainterPath& path, const QPen& pen, RasterBatch* raster) {
    return draw(painter, path, pen, pen.brush(), raster);
}

bool PaintMemo::draw(QPainter& painter, const QPainterPath& path, const std::optional<QPen>& pen, const QBrush& brush,
                     RasterBatch* raster) {
    const QTransform transform = painter.combinedTransform();
    // Kept pixels are put down unrotated and unscaled. A view transform is refused as well because
    // setWorldTransform below would not replace it.
    if (transform.type() > QTransform::TxScale || painter.viewTransformEnabled()) return false;
    // A stroke reaches at most a pen's width beyond its path here: the shapes kept are round.
    const double reach = pen ? pen->widthF() : 0;
    const QRect area = transform.mapRect(path.boundingRect().adjusted(-reach, -reach, reach, reach))
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1);
    const qint64 pixelCount = static_cast<qint64>(area.width()) * area.height();
    if (area.isEmpty() || pixelCount < smallestKept || pixelCount > largestKept) return false;
    ++clock_;
    const auto same = [&](const Shape& shape) {
        // The clock is raised before it is used, so stamps start at 1 and 0 can mark an empty
        // slot.
        return shape.used != 0 && shape.transform == transform && shape.pen == pen && shape.brush == brush &&
               shape.path == path;
    };
    // Empty slots carry 0 and so are taken before any shape is dropped.
    const auto oldest = [](const Shape& a, const Shape& b) { return a.used < b.used; };
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& entry) { return same(entry.shape); });
    if (found == kept_.end()) {
        const auto seen = std::find_if(seen_.begin(), seen_.end(), same);
        if (seen == seen_.end()) {
            *std::min_element(seen_.begin(), seen_.end(), oldest) = Shape{path, pen, brush, transform, clock_};
            return false;
        }
        *seen = Shape{};
        found = std::min_element(kept_.begin(), kept_.end(),
                                 [&](const Kept& a, const Kept& b) { return oldest(a.shape, b.shape); });
        QImage pixels(area.size(), QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::transparent);
        QPainter offscreen(&pixels);
        offscreen.setRenderHints(painter.renderHints());
        // The move comes after the transform, in pixels: with the area's left edge at 100, pixel
        // 100 lands in column 0.
        offscreen.setTransform(transform * QTransform::fromTranslate(-area.x(), -area.y()));
        if (pen) {
            offscreen.strokePath(path, *pen);
        } else {
            offscreen.fillPath(path, brush);
        }
        offscreen.end();
        *found =
            Kept{Shape{path, pen, brush, transform, clock_}, SoftRaster::Sprite(std::move(pixels), area.topLeft())};
        ++kept;
    } else {
        found->shape.used = clock_;
        ++hits;
    }
    if (raster != nullptr) {
        // Opacity is applied here and is no part of the comparison, so a shape that fades still
        // matches its kept pixels.
        raster->drawSprite(found->pixels, painter.opacity());
        return true;
    }
    painter.save();
    // One kept pixel to one pixel of the device, whatever its own pixel ratio.
    const double ratio = painter.device()->devicePixelRatio();
    // At a ratio of 2, position 300 is halved to 150, which the device's own scale takes back to
    // pixel 300.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(found->pixels.at(), found->pixels.pixels());
    painter.restore();
    return true;
}

}  // namespace sentora
