#include "kit/GlowOutlineDrawing.h"

#include <QLinearGradient>
#include <QPainter>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/ContinuousCorners.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

const QColor plateFill{22, 18, 29};
constexpr double activeLine = 1.5;
constexpr double quietLine = 1;

}  // namespace

GlowOutlineDrawing::GlowOutlineDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &GlowOutlineDrawing::changed, this, [this] { update(); });
}

void GlowOutlineDrawing::setRadius(double radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    Q_EMIT changed();
}
void GlowOutlineDrawing::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    Q_EMIT changed();
}
void GlowOutlineDrawing::setPart(const QString& part) {
    if (part_ == part) return;
    part_ = part;
    Q_EMIT changed();
}

void GlowOutlineDrawing::paint(QPainter* painter) {
    const QRectF plate = QRectF(0, 0, width(), height()).adjusted(margin(), margin(), -margin(), -margin());
    if (plate.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    if (part_ == QStringLiteral("plate")) {
        painter->fillPath(ContinuousCorners::path(plate, radius_), plateFill);
        return;
    }
    if (!active_) {
        painter->strokePath(ContinuousCorners::insideStroke(plate, radius_, quietLine),
                            QPen(theme::white(0.1), quietLine));
        return;
    }
    // The gradient line glows twice: a close violet glow, then a wide one round line and glow.
    const double scale = Canvas::scaleOf(*this);
    QImage line = Canvas::blank(*this);
    {
        const QBrush gradient = theme::assistantGradient(plate.topLeft(), plate.topRight());
        Canvas::painter(line, scale)
            ->strokePath(ContinuousCorners::insideStroke(plate, radius_, activeLine), QPen(gradient, activeLine));
    }
    QImage glowing = Canvas::blank(*this);
    {
        const auto p = Canvas::painter(glowing, scale);
        Blur::drawShadow(*p, line, theme::withOpacity(theme::accentBright, 0.7), 6, {0, 0}, scale);
        Canvas::lay(*p, line);
    }
    QImage result = Canvas::blank(*this);
    {
        const auto out = Canvas::painter(result, scale);
        Blur::drawShadow(*out, glowing, theme::withOpacity(theme::accent, 0.35), 14, {0, 0}, scale);
        Canvas::lay(*out, glowing);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
