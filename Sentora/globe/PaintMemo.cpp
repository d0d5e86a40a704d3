#include "globe/PaintMemo.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>

namespace sentora {
namespace {

// Shapes larger than this many pixels are not kept.
constexpr qint64 largestKept = 4096LL * 4096;

}  // namespace

bool PaintMemo::fill(QPainter& painter, const QPainterPath& path, const QBrush& brush) {
    return draw(painter, path, std::nullopt, brush);
}

bool PaintMemo::stroke(QPainter& painter, const QPainterPath& path, const QPen& pen) {
    return draw(painter, path, pen, pen.brush());
}

bool PaintMemo::draw(QPainter& painter, const QPainterPath& path, const std::optional<QPen>& pen, const QBrush& brush) {
    const QTransform transform = painter.combinedTransform();
    if (transform.type() > QTransform::TxScale || painter.viewTransformEnabled()) return false;
    ++clock_;
    const auto same = [&](const Entry& entry) {
        return entry.used != 0 && entry.transform == transform && entry.pen == pen && entry.brush == brush &&
               entry.path == path;
    };
    const auto found = std::find_if(entries_.begin(), entries_.end(), same);
    if (found == entries_.end()) {
        auto& slot = *std::min_element(entries_.begin(), entries_.end(),
                                       [](const Entry& a, const Entry& b) { return a.used < b.used; });
        slot = Entry{path, pen, brush, transform, {}, {}, clock_};
        return false;
    }
    found->used = clock_;
    if (found->pixels.isNull()) {
        const QRectF bounds = pen ? QPainterPathStroker(*pen).createStroke(path).boundingRect() : path.boundingRect();
        const QRect area = transform.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
        if (area.isEmpty() || static_cast<qint64>(area.width()) * area.height() > largestKept) return false;
        QImage pixels(area.size(), QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::transparent);
        QPainter offscreen(&pixels);
        offscreen.setRenderHints(painter.renderHints());
        offscreen.setTransform(transform * QTransform::fromTranslate(-area.x(), -area.y()));
        if (pen) {
            offscreen.strokePath(path, *pen);
        } else {
            offscreen.fillPath(path, brush);
        }
        offscreen.end();
        found->pixels = std::move(pixels);
        found->at = area.topLeft();
        ++kept;
    } else {
        ++hits;
    }
    painter.save();
    // One kept pixel to one pixel of the device, whatever its own pixel ratio.
    const double ratio = painter.device()->devicePixelRatio();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(found->at, found->pixels);
    painter.restore();
    return true;
}

}  // namespace sentora
