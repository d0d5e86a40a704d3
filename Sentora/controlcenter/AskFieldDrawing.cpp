/*
 * Paints the ask field's background: a rounded plate with a thin grey edge, or a gradient edge and
 * a glow while focused. The plate is drawn into an image of its own first, because the glow is
 * made from that image and must lie beneath it. Changes of focus or radius go through one signal,
 * which also schedules the repaint.
 */
#include "controlcenter/AskFieldDrawing.h"

#include <QLinearGradient>
#include <QPainter>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/ContinuousCorners.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

constexpr double focusedLine = 1.5;
constexpr double quietLine = 1;
constexpr double glowRadius = 10;

}  // namespace

AskFieldDrawing::AskFieldDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &AskFieldDrawing::changed, this, [this] { update(); });
}

void AskFieldDrawing::setFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    Q_EMIT changed();
}

void AskFieldDrawing::setRadius(double radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    Q_EMIT changed();
}

void AskFieldDrawing::paint(QPainter* painter) {
    // The plate is inset by the margin on all four sides, which leaves the glow room inside the
    // item. An item no larger than twice the margin in either direction has no plate left, and
    // nothing is painted.
    const QRectF plate = QRectF(0, 0, width(), height()).adjusted(margin(), margin(), -margin(), -margin());
    if (plate.isEmpty()) return;
    const QPainterPath shape = ContinuousCorners::path(plate, radius_);
    const double scale = Canvas::scaleOf(*this);
    QImage drawing = Canvas::blank(*this);
    {
        const auto p = Canvas::painter(drawing, scale);
        p->fillPath(shape, theme::surfaceInset);
        if (focused_) {
            const QBrush line = theme::assistantGradient(plate.topLeft(), plate.topRight());
            p->strokePath(ContinuousCorners::insideStroke(plate, radius_, focusedLine), QPen(line, focusedLine));
        } else {
            // Runs from top to bottom, so the edge fades from 0.16 white to 0.05, whereas the
            // focused gradient runs from left to right.
            QLinearGradient line(plate.topLeft(), plate.bottomLeft());
            line.setColorAt(0, theme::white(0.16));
            line.setColorAt(1, theme::white(0.05));
            p->strokePath(ContinuousCorners::insideStroke(plate, radius_, quietLine), QPen(QBrush(line), quietLine));
        }
    }
    QImage result = Canvas::blank(*this);
    {
        const auto out = Canvas::painter(result, scale);
        // The glow is the plate's own shadow, so it shows only round the plate.
        if (focused_)
            Blur::drawShadow(*out, drawing, theme::withOpacity(theme::accent, 0.35), glowRadius, {0, 0}, scale);
        // Laid on after the shadow, so that the plate covers the glow's middle.
        Canvas::lay(*out, drawing);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
