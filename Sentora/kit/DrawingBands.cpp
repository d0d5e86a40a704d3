/*
 * Splits the area of a drawing into the rectangles that need a picture. One way in, frame, snaps
 * the outer area with wholePixels, rounds the inner edges itself and returns that single snapped
 * rectangle when no clear middle remains. The other, without, cuts holes out of an area band by
 * band. It does no rounding, so its result lies on whole pixels only if its inputs do.
 */
#include "kit/DrawingBands.h"

#include <algorithm>
#include <cmath>

namespace sentora::DrawingBands {

QRectF wholePixels(const QRectF& rect, double scale) {
    // At scale 2, a left edge at 10.3 becomes 20.6 pixels, floors to 20 and returns as 10 points;
    // a right edge at 20.3 becomes 40.6, then 41, then 20.5.
    return {QPointF(std::floor(rect.left() * scale), std::floor(rect.top() * scale)) / scale,
            QPointF(std::ceil(rect.right() * scale), std::ceil(rect.bottom() * scale)) / scale};
}

std::vector<QRectF> frame(const QRectF& outer, const QRectF& plate, double corner, double edge, double scale) {
    // Blocks shallower than the strips would let the top strip and the left strip overlap where
    // they meet.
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
    // If opposite edges meet or cross, the pieces below would overlap or turn inside out.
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

std::vector<QRectF> without(const QRectF& whole, const std::vector<QRectF>& holes) {
    std::vector<QRectF> cut;
    // The area's own top and bottom are edges too, so the room above and below the holes also
    // becomes bands.
    std::vector<double> edges{whole.top(), whole.bottom()};
    for (const QRectF& hole : holes) {
        const QRectF part = hole & whole;
        if (part.isEmpty()) continue;
        cut.push_back(part);
        edges.push_back(part.top());
        edges.push_back(part.bottom());
    }
    if (cut.empty()) return {whole};
    std::ranges::sort(edges);
    // Holes that share an edge would otherwise give bands of no height.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Band by band between the holes' edges: each hole spans a band whole or misses it.
    std::vector<QRectF> rest;
    for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
        const double top = edges[band];
        const double bottom = edges[band + 1];
        std::vector<std::pair<double, double>> gaps;
        for (const QRectF& hole : cut) {
            if (hole.top() <= top && hole.bottom() >= bottom) gaps.emplace_back(hole.left(), hole.right());
        }
        std::ranges::sort(gaps);
        double left = whole.left();
        for (const auto& [from, to] : gaps) {
            if (from > left) rest.emplace_back(QPointF(left, top), QPointF(from, bottom));
            // A gap may lie inside an earlier one: after 2 to 8, a gap of 3 to 5 must leave the
            // sweep at 8.
            left = std::max(left, to);
        }
        if (left < whole.right()) rest.emplace_back(QPointF(left, top), QPointF(whole.right(), bottom));
    }
    return rest;
}

}  // namespace sentora::DrawingBands
