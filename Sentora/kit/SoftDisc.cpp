#include "kit/SoftDisc.h"

#include <QPainter>
#include <array>

#include "kit/Blur.h"
#include "kit/Canvas.h"

namespace sentora {

SoftDisc::SoftDisc(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &SoftDisc::changed, this, [this] { update(); });
}

void SoftDisc::paint(QPainter* painter) {
    const QRectF disc = QRectF(0, 0, width(), height()).adjusted(blurRadius_, blurRadius_, -blurRadius_, -blurRadius_);
    if (disc.isEmpty()) return;
    const double scale = Canvas::scaleOf(*this);
    QImage layer = Canvas::blank(*this);
    {
        const auto out = Canvas::painter(layer, scale);
        out->setPen(Qt::NoPen);
        out->setBrush(Qt::white);
        // The effect's sampling leaves the disc half a pixel wider all round.
        const double half = 0.5 / scale;
        out->drawEllipse(disc.adjusted(-half, -half, half, half));
    }
    // FastBlur mixes ever smaller copies of its source: its edge falls off as a narrow Gaussian
    // does, with a wide, faint tail (fitted to what the effect draws, within one step of 255).
    const double pixels = blurRadius_ * scale;
    const std::array<Blur::GaussianPart, 2> parts{{{pixels / 8, 0.7}, {pixels / 2.2, 0.3}}};
    painter->drawImage(QRectF(0, 0, width(), height()), Blur::gaussianShade(layer, color_, parts));
}

}  // namespace sentora
