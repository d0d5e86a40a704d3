/*
 * Paints the strip from a shape computed afresh on each paint, so no drawing data is kept between
 * frames. A setter that sees a new value goes through one shared path that emits the common change
 * signal and schedules a repaint. Painting then looks up the heartbeat, refreshes the
 * accessibility label and draws in layers from back to front: baseline, filled area, curve,
 * blocked ticks and live dot.
 */
#include "activity/HeartbeatStrip.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "activity/HeartbeatShape.h"
#include "connections/ConnectionStore.h"

namespace sentora {

namespace {

const QColor blockRed(255, 77, 109);

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QPointF point(const HeartbeatShape::Point& p) { return {p.x, p.y}; }

}  // namespace

HeartbeatStrip::HeartbeatStrip(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void HeartbeatStrip::setConnections(ConnectionStore* connections) {
    if (connections_ == connections) return;
    connections_ = connections;
    changed();
}

void HeartbeatStrip::setAppKey(const QString& key) {
    if (appKey_ == key) return;
    appKey_ = key;
    changed();
}

void HeartbeatStrip::setRemote(const QString& remote) {
    if (remote_ == remote) return;
    remote_ = remote;
    changed();
}

void HeartbeatStrip::setTint(const QColor& tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    changed();
}

// The number itself is not used in painting; only its change matters, so passing the same beat
// twice schedules no repaint.
void HeartbeatStrip::setBeat(int beat) {
    if (beat_ == beat) return;
    beat_ = beat;
    changed();
}

void HeartbeatStrip::changed() {
    Q_EMIT inputsChanged();
    update();
}

void HeartbeatStrip::paint(QPainter* painter) {
    // The guarded pointer turns null once the store is destroyed, and a null heartbeat yields the
    // quiet shape. The heartbeat is not used after the shape is built.
    const Heartbeat* heartbeat =
        connections_ ? connections_->heartbeat(HostKey{appKey_.toStdString(), remote_.toStdString()}) : nullptr;
    const double w = width();
    const double h = height();
    const HeartbeatShape shape = HeartbeatShape::of(heartbeat, w, h);
    const QString label = QString::fromStdString(shape.accessibilityLabel());
    // The label is brought up to date only here, before the quiet branch can return, and the
    // comparison keeps an unchanged text from signalling on every beat.
    if (label != label_) {
        label_ = label;
        Q_EMIT labelChanged();
    }
    painter->setRenderHint(QPainter::Antialiasing);
    const double y0 = shape.baseline;
    if (shape.quiet) {
        painter->setPen(QPen(withOpacity(Qt::white, 0.12), 1, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(QPointF(0, y0), QPointF(w, y0));
        return;
    }
    painter->setPen(QPen(withOpacity(Qt::white, 0.08), 1, Qt::SolidLine, Qt::FlatCap));
    painter->drawLine(QPointF(0, y0), QPointF(w, y0));

    // A shape that is not quiet holds 30 points, so taking the first one is valid only after the
    // return above.
    QPainterPath curve(point(shape.points.front()));
    for (const auto& segment : shape.segments) {
        curve.cubicTo(point(segment.control1), point(segment.control2), point(segment.end));
    }
    // The copy is closed along the baseline for filling, while the original stays open so that its
    // outline gets no bottom edge.
    QPainterPath area = curve;
    area.lineTo(w, y0);
    area.lineTo(0, y0);
    area.closeSubpath();
    // The gradient spans the curve's range, from its highest possible y at 1.5 down to the
    // baseline.
    QLinearGradient fill(QPointF(0, 1.5), QPointF(0, y0));
    fill.setColorAt(0, withOpacity(tint_, 0.35));
    fill.setColorAt(1, withOpacity(tint_, 0.02));
    painter->setPen(Qt::NoPen);
    painter->fillPath(area, fill);

    painter->setBrush(Qt::NoBrush);
    // A wide, faint stroke goes first, leaving a glow around the thin line drawn over it.
    painter->setPen(QPen(withOpacity(tint_, 0.25), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(curve);
    QLinearGradient stroke(QPointF(0, 0), QPointF(w, 0));
    stroke.setColorAt(0, withOpacity(tint_, 0.35));
    stroke.setColorAt(1, tint_);
    painter->setPen(QPen(QBrush(stroke), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(curve);

    painter->setPen(QPen(blockRed, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    // Ticks stay in the band under the baseline: at height 40 the baseline is 23.2, so they run
    // from 25.7 to 39.5.
    for (double x : shape.blockedTicks) painter->drawLine(QPointF(x, y0 + 2.5), QPointF(x, h - 0.5));

    if (shape.liveDot) {
        const QColor dot = shape.liveDot->blocked ? blockRed : tint_;
        const QPointF centre = point(shape.liveDot->centre);
        painter->setPen(Qt::NoPen);
        // The translucent halo is painted before the solid core so that it does not tint it.
        painter->setBrush(withOpacity(dot, 0.3));
        painter->drawEllipse(centre, 4, 4);
        painter->setBrush(dot);
        painter->drawEllipse(centre, 1.8, 1.8);
    }
}

// Defined here because reading the guarded pointer needs the complete store type, which the header
// only declares.
ConnectionStore* HeartbeatStrip::connections() const { return connections_; }

}  // namespace sentora
