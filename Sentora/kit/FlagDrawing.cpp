/*
 * Paints a picture clipped to rounded corners, then a thin border over its edge. A null picture or
 * an empty item paints nothing.
 */
#include "kit/FlagDrawing.h"

#include <QPainter>

#include "kit/ContinuousCorners.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

constexpr double cornerRadius = 2;
constexpr double borderWidth = 0.5;

}  // namespace

FlagDrawing::FlagDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void FlagDrawing::setImage(const QImage& image) {
    // Flags come from one cache, so the same flag is the same shared picture.
    if (image_.cacheKey() == image.cacheKey()) return;
    image_ = image;
    Q_EMIT imageChanged();
    update();
}

void FlagDrawing::paint(QPainter* painter) {
    const QRectF bounds(0, 0, width(), height());
    if (image_.isNull() || bounds.isEmpty()) return;
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->save();
    painter->setClipPath(ContinuousCorners::path(bounds, cornerRadius));
    painter->drawImage(bounds, image_);
    painter->restore();
    // A stroke is centred on its path, so the path moves in by half the line, 0.25, and its radius
    // drops to 1.75. The border then covers just the outermost 0.5 of the item.
    const double half = borderWidth / 2;
    painter->strokePath(ContinuousCorners::path(bounds.adjusted(half, half, -half, -half), cornerRadius - half),
                        QPen(theme::white(0.18), borderWidth));
}

}  // namespace sentora
