#include "kit/DrawingBands.h"

#include <algorithm>
#include <cmath>

namespace sentora::DrawingBands {

QRectF wholePixels(const QRectF& rect, double scale) {
    return {QPointF(std::floor(rect.left() * scale), std::floor(rect.top() * scale)) / scale,
            QPointF(std::ceil(rect.right() * scale), std::ceil(rect.bottom() * scale)) / scale};
}

std::vector<QRectF> frame(const QRectF& outer, const QRectF& plate, double corner, double edge, double scale) {
    corner = std::max(corner, edge);
    const QRectF whole = wholePixels(outer, scale);
    const auto down = [scale](double value) { return std::floor(value * scale) / scale; };
    const auto up = [scale](double value) { return std::ceil(value * scale) / scale; };
    // The clear inside's corners, and how deep the strips reach, rounded towards the inside.
    const double left = up(plate.left() + corner);
    const double right = down(plate.right() - corner);
    const double top = up(plate.top() + corner);
    const double bottom = down(plate.bottom() - corner);
    const double topStrip = up(plate.top() + edge);
    const double bottomStrip = down(plate.bottom() - edge);
    const double leftStrip = up(plate.left() + edge);
    const double rightStrip = down(plate.right() - edge);
    if (left >= right || top >= bottom || leftStrip >= rightStrip || topStrip >= bottomStrip) return {whole};
    return {
        QRectF(QPointF(whole.left(), whole.top()), QPointF(left, top)),
        QRectF(QPointF(right, whole.top()), QPointF(whole.right(), top)),
        QRectF(QPointF(whole.left(), bottom), QPointF(left, whole.bottom())),
        QRectF(QPointF(right, bottom), QPointF(whole.right(), whole.bottom())),
        QRectF(QPointF(left, whole.top()), QPointF(right, topStrip)),
        QRectF(QPointF(left, bottomStrip), QPointF(right, whole.bottom())),
        QRectF(QPointF(whole.left(), top), QPointF(leftStrip, bottom)),
        QRectF(QPointF(rightStrip, top), QPointF(whole.right(), bottom)),
    };
}

}  // namespace sentora::DrawingBands
