/*
 * Draws either a filled rounded plate or the line round it, with a double glow when active.
 * Setters store a changed value and emit changed, which leads to redraw. The picture is rendered
 * at the size of the whole item, while bands gives the areas where it can hold colour. Both depend
 * on the same part, active state, line widths and glow radii, so a change to one must be matched
 * in the other, or colour would fall outside the bands.
 */
#include "kit/GlowOutlineDrawing.h"

#include <QLinearGradient>
#include <QPainter>

#include "kit/Blur.h"
#include "kit/Canvas.h"
#include "kit/ContinuousCorners.h"
#include "kit/DrawingBands.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

const QColor plateFill{22, 18, 29};
constexpr double activeLine = 1.5;
constexpr double quietLine = 1;
// The radii of the active line's close and wide glows.
constexpr double closeGlow = 6;
constexpr double wideGlow = 14;

}  // namespace

GlowOutlineDrawing::GlowOutlineDrawing(QQuickItem* parent) : BandedDrawing(parent) {
    // One connection serves all the setters; they return early on an equal value, so setting the
    // same thing again causes no redraw.
    connect(this, &GlowOutlineDrawing::changed, this, [this] { redraw(); });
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

QRectF GlowOutlineDrawing::plate() const {
    return QRectF(0, 0, width(), height()).adjusted(margin(), margin(), -margin(), -margin());
}

QImage GlowOutlineDrawing::picture() const {
    const QRectF plate = this->plate();
    if (plate.isEmpty()) return {};
    const double scale = Canvas::scaleOf(*this);
    QImage result = Canvas::blank(*this);
    if (part_ == QStringLiteral("plate")) {
        Canvas::painter(result, scale)->fillPath(ContinuousCorners::path(plate, radius_), plateFill);
        return result;
    }
    // Any part other than "plate" means the outline; the quiet one is a single faint line without
    // glow.
    if (!active_) {
        Canvas::painter(result, scale)
            ->strokePath(ContinuousCorners::insideStroke(plate, radius_, quietLine),
                         QPen(theme::white(0.1), quietLine));
        return result;
    }
    // The gradient line glows twice: a close violet glow, then a wide one round line and glow.
    QImage line = Canvas::blank(*this);
    {
        const QBrush gradient = theme::assistantGradient(plate.topLeft(), plate.topRight());
        Canvas::painter(line, scale)
            ->strokePath(ContinuousCorners::insideStroke(plate, radius_, activeLine), QPen(gradient, activeLine));
    }
    QImage glowing = Canvas::blank(*this);
    {
        // The painter lives only in this block, so it has finished with the image before the next
        // block reads it.
        const auto p = Canvas::painter(glowing, scale);
        Blur::drawShadow(*p, line, theme::withOpacity(theme::accentBright, 0.7), closeGlow, {0, 0}, scale);
        Canvas::lay(*p, line);
    }
    {
        const auto out = Canvas::painter(result, scale);
        // The shadow is cast by line and close glow together, so the wide glow starts from the
        // outer reach of the close one.
        Blur::drawShadow(*out, glowing, theme::withOpacity(theme::accent, 0.35), wideGlow, {0, 0}, scale);
        Canvas::lay(*out, glowing);
    }
    return result;
}

std::vector<QRectF> GlowOutlineDrawing::bands() const {
    const QRectF plate = this->plate();
    const double scale = Canvas::scaleOf(*this);
    // A pixel of antialiasing round every edge.
    const double pixel = 1 / scale;
    if (part_ == QStringLiteral("plate")) {
        return {DrawingBands::wholePixels(plate.adjusted(-pixel, -pixel, pixel, pixel), scale)};
    }
    const double line = (active_ ? activeLine : quietLine) + pixel;
    // The reaches add up because the second glow spreads from the first.
    const double glow = active_ ? Blur::reach(closeGlow, scale) + Blur::reach(wideGlow, scale) : 0;
    const QRectF outer = plate.adjusted(-glow - pixel, -glow - pixel, glow + pixel, glow + pixel)
                             .intersected(QRectF(0, 0, width(), height()));
    // A corner curve starts about 1.53 radii along the edge, so a radius of 20 needs blocks about
    // 30.6 deep, plus line and glow; the straight sides need only line and glow.
    return DrawingBands::frame(outer, plate, radius_ * ContinuousCorners::reach + line + glow, line + glow, scale);
}

QString GlowOutlineDrawing::pictureKey() const {
    // Seventeen significant digits tell any two different doubles apart, so unequal radii do not
    // share a key.
    return QStringLiteral("glow outline|%1|%2|%3").arg(QString::number(radius_, 'g', 17), part_).arg(int(active_));
}

}  // namespace sentora
