#include "kit/PlateDrawing.h"

#include <QLinearGradient>
#include <QPainter>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/ContinuousCorners.h"
#include "kit/PlateLook.h"

namespace sentora {

PlateDrawing::PlateDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &PlateDrawing::changed, this, [this] { update(); });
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

void PlateDrawing::paint(QPainter* painter) {
    const auto look = PlateLook::in(reduceTransparency_, increaseContrast_, snapshotMode_);
    const QRectF plate = QRectF(0, 0, width(), height()).adjusted(margin(), margin(), -margin(), -margin());
    if (plate.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (part_ == QStringLiteral("outline")) {
        // Stroked inside the edge, so the line stays on the plate.
        const auto inner = ContinuousCorners::path(plate.adjusted(0.5, 0.5, -0.5, -0.5), radius_);
        painter->strokePath(inner, QPen(look.outline, 1));
        return;
    }
    const auto shape = ContinuousCorners::path(plate, radius_);
    const double scale = Canvas::scaleOf(*this);
    QImage coverage = Canvas::blank(*this);
    Canvas::painter(coverage, scale)->fillPath(shape, Qt::black);
    QImage result = Canvas::blank(*this);
    {
        const auto out = Canvas::painter(result, scale);
        Blur::drawShadow(*out, coverage, QColor::fromRgbF(0, 0, 0, static_cast<float>(look.shadowOpacity)),
                         PlateLook::shadowRadius, {0, PlateLook::shadowDrop}, scale);
        out->fillPath(shape, theme::withOpacity(theme::surface, look.fillOpacity));
        QLinearGradient sheen(plate.topLeft(), QPointF(plate.left(), plate.center().y()));
        sheen.setColorAt(0, theme::white(0.05));
        sheen.setColorAt(1, theme::white(0));
        out->fillPath(shape, sheen);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
