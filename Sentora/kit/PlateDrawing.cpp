/*
 * Paints a rounded plate with its shadow and sheen, or its outline alone, and tells which parts of
 * the item the result covers. Setters emit `changed` only when a value differs, and the
 * constructor ties that signal to `redraw`. `picture`, `flatInside` and `bands` all start from the
 * same `plate` rectangle and scale, so a change to what is painted must be carried over to the
 * areas the other two report, and a new setting it depends on to `pictureKey`.
 */
#include "kit/PlateDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/ContinuousCorners.h"
#include "kit/DrawingBands.h"
#include "kit/PlateLook.h"

namespace sentora {

PlateDrawing::PlateDrawing(QQuickItem* parent) : BandedDrawing(parent) {
    connect(this, &PlateDrawing::changed, this, [this] { redraw(); });
}

void PlateDrawing::setRadius(double radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    Q_EMIT changed();
}
void PlateDrawing::setPart(const QString& part) {
    if (part_ == part) return;
    part_ = part;
    Q_EMIT changed();
}
void PlateDrawing::setReduceTransparency(bool on) { assign(reduceTransparency_, on); }
void PlateDrawing::setIncreaseContrast(bool on) { assign(increaseContrast_, on); }
void PlateDrawing::setSnapshotMode(bool on) { assign(snapshotMode_, on); }

void PlateDrawing::assign(bool& field, bool value) {
    if (field == value) return;
    field = value;
    Q_EMIT changed();
}

QRectF PlateDrawing::plate() const {
    // An item of 200 by 100 leaves a plate of 140 by 40 at (30, 30); one of 60 or less on a side
    // leaves none, and `picture` then returns a null image.
    return QRectF(0, 0, width(), height()).adjusted(margin(), margin(), -margin(), -margin());
}

QImage PlateDrawing::picture() const {
    const auto look = PlateLook::in(reduceTransparency_, increaseContrast_, snapshotMode_);
    const QRectF plate = this->plate();
    if (plate.isEmpty()) return {};
    const double scale = Canvas::scaleOf(*this);
    QImage result = Canvas::blank(*this);
    if (part_ == QStringLiteral("outline")) {
        // Stroked inside the edge, so the line stays on the plate.
        const auto inner = ContinuousCorners::path(plate.adjusted(0.5, 0.5, -0.5, -0.5), radius_);
        Canvas::painter(result, scale)->strokePath(inner, QPen(look.outline, 1));
        return result;
    }
    const auto shape = ContinuousCorners::path(plate, radius_);
    QImage coverage = Canvas::blank(*this);
    Canvas::painter(coverage, scale)->fillPath(shape, Qt::black);
    {
        const auto out = Canvas::painter(result, scale);
        Blur::drawShadow(*out, coverage, QColor::fromRgbF(0, 0, 0, static_cast<float>(look.shadowOpacity)),
                         PlateLook::shadowRadius, {0, PlateLook::shadowDrop}, scale);
        // The fill goes over the shadow, which shows through faintly at an opacity of 0.92 and not
        // at all at 1.
        out->fillPath(shape, theme::withOpacity(theme::surface, look.fillOpacity));
        // The sheen fades out at the plate's vertical middle; below that the gradient keeps its
        // last colour, which is fully transparent.
        QLinearGradient sheen(plate.topLeft(), QPointF(plate.left(), plate.center().y()));
        sheen.setColorAt(0, theme::white(0.05));
        sheen.setColorAt(1, theme::white(0));
        out->fillPath(shape, sheen);
    }
    return result;
}

QRectF PlateDrawing::flatInside() const {
    if (part_ != QStringLiteral("plate")) return {};
    const double scale = Canvas::scaleOf(*this);
    // Between the rounded corners and beyond the sideways reach of the shadow, the fill, the
    // sheen, the edge's antialiasing and the shadow beneath change from top to bottom only.
    const double side =
        std::max(radius_ * ContinuousCorners::reach, Blur::reach(PlateLook::shadowRadius, scale)) + 2 / scale;
    // Only the sides are taken in; the rectangle keeps the plate's full height. A plate no wider
    // than twice `side` has no such part.
    const QRectF inside = plate().adjusted(side, 0, -side, 0);
    if (inside.isEmpty()) return {};
    // Whole pixels, inwards.
    return {QPointF(std::ceil(inside.left() * scale), std::ceil(inside.top() * scale)) / scale,
            QPointF(std::floor(inside.right() * scale), std::floor(inside.bottom() * scale)) / scale};
}

std::vector<QRectF> PlateDrawing::bands() const {
    const QRectF plate = this->plate();
    const QRectF item(0, 0, width(), height());
    const double scale = Canvas::scaleOf(*this);
    // A pixel of antialiasing round every edge.
    const double pixel = 1 / scale;
    if (part_ == QStringLiteral("outline")) {
        return DrawingBands::frame(plate.adjusted(-pixel, -pixel, pixel, pixel), plate,
                                   radius_ * ContinuousCorners::reach + 1 + pixel, 1 + pixel, scale);
    }
    const double reach = Blur::reach(PlateLook::shadowRadius, scale) + pixel;
    // The union keeps the top of the plate in the band even if the drop is larger than the reach.
    const QRectF shadow =
        plate.adjusted(-reach, -reach, reach, reach).translated(0, PlateLook::shadowDrop).united(plate);
    return {DrawingBands::wholePixels(shadow.adjusted(-pixel, -pixel, pixel, pixel), scale).intersected(item)};
}

QString PlateDrawing::pictureKey() const {
    // Seventeen significant digits tell any two different radii apart. An outline of radius 20
    // with only the contrast raised gives plate|20|outline|010.
    return QStringLiteral("plate|%1|%2|%3%4%5")
        .arg(QString::number(radius_, 'g', 17), part_)
        .arg(int(reduceTransparency_))
        .arg(int(increaseContrast_))
        .arg(int(snapshotMode_));
}

}  // namespace sentora
