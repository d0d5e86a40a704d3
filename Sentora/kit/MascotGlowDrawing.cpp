/*
 * Draws a named flat mascot over a glow made from its own silhouette. The setters emit changed()
 * for a new value, which schedules a repaint; paint() then renders the mascot on a clear image,
 * uses that as the source of the glow and puts the mascot back on top.
 */
#include "kit/MascotGlowDrawing.h"

#include <QPainter>
#include <cmath>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/MascotArt.h"

namespace sentora {

MascotGlowDrawing::MascotGlowDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &MascotGlowDrawing::changed, this, [this] { update(); });
}

void MascotGlowDrawing::setPicture(const QString& picture) {
    if (picture_ == picture) return;
    picture_ = picture;
    Q_EMIT changed();
}

void MascotGlowDrawing::setGlowColor(const QColor& colour) {
    if (glowColor_ == colour) return;
    glowColor_ = colour;
    Q_EMIT changed();
}

void MascotGlowDrawing::setGlowRadius(double radius) {
    // The margin follows the radius, so the same signal also tells QML that the margin is new.
    if (glowRadius_ == radius) return;
    glowRadius_ = radius;
    Q_EMIT changed();
}

void MascotGlowDrawing::paint(QPainter* painter) {
    // The margin is twice the radius: with radius 6, an item of 100 by 80 leaves a frame of 76 by
    // 56, and the mascot gets a 56-point square starting at (22, 12).
    const QRectF frame = QRectF(0, 0, width(), height()).adjusted(margin(), margin(), -margin(), -margin());
    if (frame.isEmpty() || picture_.isEmpty()) return;
    const double scale = Canvas::scaleOf(*this);
    // The pictures are square: fitted, they take the frame's shorter side, centred.
    const double edge = std::min(frame.width(), frame.height());
    const QRectF square(frame.center() - QPointF(edge / 2, edge / 2), QSizeF(edge, edge));
    QImage picture = Canvas::blank(*this);
    Canvas::painter(picture, scale)
        ->drawImage(square, MascotArt::picture(picture_.toStdString(), static_cast<int>(std::ceil(edge * scale))));
    QImage result = Canvas::blank(*this);
    {
        const auto out = Canvas::painter(result, scale);
        // With no offset the shadow spreads evenly to all sides and reads as a glow. It has to
        // come before the picture, which would otherwise lie under it.
        Blur::drawShadow(*out, picture, glowColor_, glowRadius_, {0, 0}, scale);
        Canvas::lay(*out, picture);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
