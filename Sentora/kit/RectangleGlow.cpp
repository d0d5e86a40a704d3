/*
 * Computes a soft glow round a rectangle pixel by pixel and shows it as one scene graph image. A
 * change of a property, of the item's size or of the pixel ratio calls `update`, after which
 * `updatePaintNode` draws `picture` afresh and uploads it as a texture. `glowArea` gives both the
 * picture's extent and the node's rectangle, so the two stay aligned.
 */
#include "kit/RectangleGlow.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <algorithm>
#include <cmath>

#include "kit/Canvas.h"

namespace sentora {
namespace {

double smoothStep(double edge, double x) {
    // Without a width to rise over, the curve is a plain step, which also avoids dividing by zero.
    if (edge <= 0) return x >= 0 ? 1 : 0;
    const double t = std::clamp(x / edge, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// How much of the glow's colour shows at `along` (0…1) across one side of the area, where the
// glow rises over `rise` of the area's length.
double strength(double along, double rise) { return smoothStep(rise, 0.5 - std::abs(0.5 - along)); }

}  // namespace

RectangleGlow::RectangleGlow(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    for (const auto changed : {&RectangleGlow::colorChanged, &RectangleGlow::glowRadiusChanged,
                               &RectangleGlow::spreadChanged, &RectangleGlow::cornerRadiusChanged})
        connect(this, changed, this, &QQuickItem::update);
}

void RectangleGlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item alone leaves the glow's pixels as they are.
    if (newGeometry.size() != oldGeometry.size()) update();
}

void RectangleGlow::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged) update();
}

double RectangleGlow::cornerRadiusDrawn() const {
    // A 100 by 40 item with a glow radius of 10 allows up to 30; at that radius `glowArea` adds 40
    // on every side and is 180 by 120.
    const double most = std::min(width(), height()) / 2 + glowRadius_;
    return std::clamp(cornerRadius_, 0.0, most);
}

QRectF RectangleGlow::glowArea() const {
    const double room = glowRadius_ + cornerRadiusDrawn();
    return QRectF(0, 0, width(), height()).adjusted(-room, -room, room, room);
}

QImage RectangleGlow::picture(double scale) const {
    const QRectF area = glowArea();
    const QSize pixels = Canvas::pixels(area.size(), scale);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (pixels.isEmpty() || area.isEmpty()) return image;
    // As the effect's shader: a smooth rise along each axis, multiplied, then sharpened by the
    // spread and squared.
    const double inverseSpread = 1 - spread_;
    const double riseX = (inverseSpread * inverseSpread * glowRadius_ + 2 * cornerRadiusDrawn()) / area.width();
    // Makes the rise equally long in points on both axes: 70 points are 0.39 of a width of 180 and
    // 0.58 of a height of 120.
    const double riseY = riseX * area.width() / area.height();
    const double low = spread_ / 2;
    const double high = 1 - low;
    const QColor colour = color_.toRgb();
    const double channels[] = {colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()};
    std::vector<double> columns(static_cast<std::size_t>(pixels.width()));
    for (int x = 0; x < pixels.width(); ++x) columns[x] = strength((x + 0.5) / pixels.width(), riseX);
    for (int y = 0; y < pixels.height(); ++y) {
        const double row = strength((y + 0.5) / pixels.height(), riseY);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const double alpha = columns[x] * row;
            // A spread of 1 makes `low` and `high` both 0.5, so the division is skipped. With a
            // spread of 0.5, an `alpha` of 0.5 stays 0.5 and squares to 0.25.
            const double sharpened = high > low ? std::clamp((alpha - low) / (high - low), 0.0, 1.0) : alpha;
            const double share = sharpened * sharpened * channels[3];
            const auto level = [&](double channel) { return static_cast<int>(std::lround(255 * channel * share)); };
            // `share` already holds the colour's alpha, so the colour levels come out
            // premultiplied and level(1) is the alpha itself.
            out[x] = qRgba(level(channels[0]), level(channels[1]), level(channels[2]), level(1));
        }
    }
    return image;
}

QSGNode* RectangleGlow::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
    auto* image = static_cast<QSGImageNode*>(node);
    const QRectF area = glowArea();
    if (area.isEmpty() || color_.alpha() == 0 || !window()) {
        delete image;
        return nullptr;
    }
    if (!image) {
        image = window()->createImageNode();
        // The node deletes its old texture when the next one is set, and the last one with itself.
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Linear);
    }
    image->setTexture(window()->createTextureFromImage(picture(window()->effectiveDevicePixelRatio())));
    image->setRect(area);
    return image;
}

}  // namespace sentora
