/*
 * Paints the orb at rest or engaged into an offscreen image, then draws that image into the item.
 * Both setters emit `changed`, whose handler takes the frame's size from `OrbGeometry` and
 * requests a repaint. `paint` stacks fills, rings and blurred layers from back to front, so the
 * order of its steps decides what covers what. Its lengths are fractions of `size_`, which keeps
 * the proportions at any size.
 */
#include "kit/OrbDrawing.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/OrbGeometry.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

const QColor orbViolet{139, 92, 246};
const QColor orbLilac{216, 200, 255};
const QColor orbRed{255, 59, 48};
const QColor orbCoral{255, 122, 110};

using theme::withOpacity;

// Draws `draw` into a layer of its own, blurs it and lays it on `out` at `opacity`.
template <typename Draw>
void blurredLayer(QPainter& out, const QQuickItem& item, double radius, double opacity, Draw draw) {
    const double scale = Canvas::scaleOf(item);
    QImage layer = Canvas::blank(item);
    // The painter is a temporary that ends with this statement, so the layer is finished before it
    // is blurred.
    draw(*Canvas::painter(layer, scale));
    Canvas::lay(out, Blur::blurred(std::move(layer), radius, scale), opacity);
}

// A radial fill whose stops are evenly spaced from `inner` to `outer` around the centre.
QRadialGradient radial(QPointF centre, double inner, double outer, std::initializer_list<QColor> stops) {
    QRadialGradient gradient(centre, outer);
    // Gradient positions are fractions of the outer radius. The resting halo, 0.3 to 0.75 of the
    // size, starts at 0.4, and its three colours land at 0.4, 0.7 and 1. Inside the start the
    // first colour carries on. At least two colours are needed, as the spacing divides by their
    // number less one.
    const double start = outer > 0 ? inner / outer : 0;
    const auto count = static_cast<double>(stops.size() - 1);
    int index = 0;
    for (const auto& colour : stops) gradient.setColorAt(start + (1 - start) * index++ / count, colour);
    return gradient;
}

QPen ring(const QBrush& brush, double width, Qt::PenCapStyle cap = Qt::FlatCap) {
    QPen pen(brush, width);
    pen.setCapStyle(cap);
    return pen;
}

// Part of the circle from `from` to `to` of its length, clockwise on screen from its rightmost point.
void arc(QPainter& p, const QRectF& circle, double from, double to) {
    // Qt counts arcs in sixteenths of a degree, counter-clockwise when positive, hence the minus
    // signs. From 0.05 to 0.16 becomes a start of -288 (18 degrees clockwise) and a span of -634.
    p.drawArc(circle, static_cast<int>(std::lround(-from * 360 * 16)),
              static_cast<int>(std::lround(-(to - from) * 360 * 16)));
}

}  // namespace

OrbDrawing::OrbDrawing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    const auto takeFrame = [this] {
        const OrbGeometry geometry{size_};
        setImplicitWidth(geometry.frame());
        setImplicitHeight(geometry.frame());
    };
    takeFrame();
    connect(this, &OrbDrawing::changed, this, [this, takeFrame] {
        takeFrame();
        update();
    });
}

void OrbDrawing::setEngaged(bool engaged) {
    if (engaged_ == engaged) return;
    engaged_ = engaged;
    Q_EMIT changed();
}

void OrbDrawing::setSize(double size) {
    if (size_ == size) return;
    size_ = size;
    Q_EMIT changed();
}

// At size 36 the frame is 54 across, so (27, 0) lies exactly on the circle of radius 27 and still
// counts as a hit.
bool OrbDrawing::hits(double x, double y) const { return OrbGeometry{size_}.hits({x, y}); }

void OrbDrawing::paint(QPainter* painter) {
    const double s = size_;
    QImage result = Canvas::blank(*this);
    // Without a positive size or a canvas to paint on, the item stays empty.
    if (s <= 0 || result.isNull()) return;
    const QPointF centre(width() / 2, height() / 2);
    const QRectF circle(centre.x() - s / 2, centre.y() - s / 2, s, s);
    const auto inset = [&](double by) { return circle.adjusted(by, by, -by, -by); };

    const auto drawing = Canvas::painter(result, Canvas::scaleOf(*this));
    QPainter& out = *drawing;

    if (!engaged_) {
        // Halo, scaled by 1.5 about the centre: its gradient spans 0.3 to 0.75 of the size.
        const QRectF halo = circle.adjusted(-s / 4, -s / 4, s / 4, s / 4);
        out.setPen(Qt::NoPen);
        out.setBrush(radial(centre, 0.3 * s, 0.75 * s,
                            {withOpacity(orbViolet, 0.45), withOpacity(orbViolet, 0.12), withOpacity(orbViolet, 0)}));
        out.drawEllipse(halo);
        out.setBrush(radial(centre, 0, 0.5 * s, {QColor(5, 2, 14), QColor(26, 11, 61)}));
        out.drawEllipse(inset(0.04 * s));
        // The rings that follow must only be stroked; with the core's brush left set, their
        // ellipses would be filled too and cover the glow.
        out.setBrush(Qt::NoBrush);
        // Drawn after the core, the blurred ring spills its violet inwards over the core's edge as
        // well as outwards.
        blurredLayer(out, *this, 0.09 * s, 0.85, [&](QPainter& p) {
            p.setPen(ring(orbViolet, 0.12 * s));
            p.drawEllipse(circle);
        });
        out.setPen(ring(withOpacity(orbLilac, 0.35), 0.012 * s));
        out.drawEllipse(inset(0.07 * s));
        out.setPen(ring(withOpacity(orbLilac, 0.22), 0.01 * s));
        out.drawEllipse(inset(0.11 * s));
        // The bevel turns clockwise from the rightmost point; Qt's conical gradient turns the other way.
        QConicalGradient bevel(centre, 0);
        const QColor bevelStops[] = {orbLilac, withOpacity(orbViolet, 0.8), withOpacity(orbLilac, 0.6),
                                     withOpacity(orbViolet, 0.8), orbLilac};
        // Counting down from 1 reverses the direction: the second colour goes to 0.75, which is
        // the bottom point counter-clockwise and a quarter turn clockwise. The first and last
        // colours are the same, so no seam shows at the right.
        for (int index = 0; index < 5; ++index) bevel.setColorAt(1.0 - index / 4.0, bevelStops[index]);
        out.setPen(ring(bevel, 0.035 * s));
        out.drawEllipse(circle);
        blurredLayer(out, *this, 0.012 * s, 1.0, [&](QPainter& p) {
            p.setPen(ring(theme::white(0.9), 0.03 * s, Qt::RoundCap));
            arc(p, circle, 0.05, 0.16);
            p.setPen(ring(theme::white(0.7), 0.025 * s, Qt::RoundCap));
            arc(p, circle, 0.55, 0.62);
        });
    } else {
        const QRectF halo = circle.adjusted(-s / 4, -s / 4, s / 4, s / 4);
        out.setPen(Qt::NoPen);
        // The stops fall at 0.6, 0.8 and 1 of the halo's radius, so the red is strongest up to
        // just inside the orb's edge and gone at the frame's.
        out.setBrush(radial(centre, 0.45 * s, 0.75 * s,
                            {withOpacity(orbRed, 0.55), withOpacity(orbRed, 0.15), withOpacity(orbRed, 0)}));
        out.drawEllipse(halo);
        out.setBrush(Qt::NoBrush);
        blurredLayer(out, *this, 0.08 * s, 0.9, [&](QPainter& p) {
            p.setPen(ring(orbRed, 0.12 * s));
            p.drawEllipse(circle);
        });
        out.setPen(Qt::NoPen);
        // Drawn after the blurred ring and as wide as the orb, the core covers the ring's inner
        // half, leaving the red glow outside only.
        out.setBrush(QColor(5, 0, 1));
        out.drawEllipse(circle);
        out.setBrush(Qt::NoBrush);
        out.setPen(ring(orbCoral, 0.03 * s));
        out.drawEllipse(circle);
        blurredLayer(out, *this, 0.005 * s, 1.0, [&](QPainter& p) {
            p.setPen(ring(theme::white(0.35), 0.01 * s));
            p.drawEllipse(circle);
        });
    }
    // `drawing` lives until the method returns, so painting on `result` is ended here before the
    // image is drawn.
    out.end();
    painter->drawImage(QRectF(0, 0, width(), height()), result);
}

}  // namespace sentora
