/*
 * Each layer reads the frame's projection, selection, time and live rates and paints on the canvas
 * it is given, leaving frame and arcs unchanged. `drawArc` projects the path, takes a look from
 * style and rate, then strokes line, capture pulse and dots, each over the last. Pins are the one
 * layer here that weighs arcs against each other, because they compete for room. With
 * `reduceMotion`, whatever depends on `time` takes a fixed value instead.
 */
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "globe/GlobeCanvas.h"
#include "globe/GlobeRenderer.h"
#include "globe/GlobeSpace.h"

// The per-connection layers of a frame: arcs with their glow, capture pulse and flowing dots,
// destination markers, pins, moons and capture badges.
namespace sentora {
namespace {

using tolva::ArcStyle::Kind;

QPointF toQt(tolva::ScreenPoint point) { return {point.x, point.y}; }

// Dashes of blocked arcs, in points: 5 on, 4 off.
constexpr double dashOn = 5;
constexpr double dashOff = 4;

// Dividing by the width keeps dashes the same length in points for a line and its wider glow: at
// width 1.6 the pattern is 3.125 and 2.5, which Qt scales back to 5 and 4. The width must not be
// zero.
QPen arcPen(const QColor& colour, double width, bool dashed) {
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt measures dashes in pen widths.
    if (dashed) pen.setDashPattern({dashOn / width, dashOff / width});
    return pen;
}

// How an arc is stroked: its line and the glow under it.
struct ArcLook {
    double width = 0;
    double glowWidth = 0;
    double glowOpacity = 0;
    double opacity = 0;
    double boost = 0;  // extra width of an allowed arc while bytes flow
};

// Only an allowed arc reacts to the rate; the two blocked looks leave `boost` at its default of 0.
ArcLook lookOf(Kind style, bool selected, double rate) {
    switch (style) {
        case Kind::partlyBlocked: return selected ? ArcLook{2.4, 9.6, 0.28, 0.95} : ArcLook{1.1, 4.4, 0.12, 0.7};
        case Kind::blocked: return selected ? ArcLook{2.9, 11.6, 0.28, 0.95} : ArcLook{1.6, 6.4, 0.12, 0.95};
        case Kind::allowed: break;
    }
    // The width grows with the rate's order of magnitude and is full at a megabyte a second.
    const double boost = rate > 1000 ? std::min(1.5 * std::log10(rate / 1000), 4.5) : 0;
    const double width = (selected ? 2.4 : 1.1) + boost;
    const bool flowing = boost > 0;
    // The sum belongs to the unselected branch alone: a selected arc's glow stays at 0.28, while
    // an unselected one's rises from 0.12 to 0.345 at full boost.
    return {
        width, (flowing ? 3.2 : 4) * width, selected ? 0.28 : 0.12 + 0.05 * boost, flowing || selected ? 0.95 : 0.7,
        boost,
    };
}

// The dots that flow along an allowed arc while bytes move, out from home for what is sent and
// back for what is received.
void drawFlowDots(GlobeCanvas& canvas, const GlobeRenderer& frame, const GlobeArc& arc,
                  const std::vector<std::optional<QPointF>>& points, const LiveRate& rate, double dotRadius) {
    const std::pair<double, bool> passes[] = {{rate.out, true}, {rate.in, false}};
    for (const auto& [passRate, sending] : passes) {
        // Each direction is tested by itself, so an arc may show dots one way only.
        if (passRate < 100) continue;
        const double magnitude = std::log10(passRate);
        // A rate of 50,000 has magnitude 4.7: 4 − 1 = 3 dots, each moving 0.06 × 2.7 + 0.1 = 0.262
        // of the arc per unit of time.
        const int count = std::clamp(static_cast<int>(magnitude) - 1, 1, 8);
        const double speed = 0.06 * std::max(magnitude - 2, 0.0) + 0.1;
        for (int k = 0; k < count; ++k) {
            double t = 0;
            if (frame.reduceMotion) {
                // Resting dots are spread evenly and keep off both ends: three stand at 1/4, 1/2
                // and 3/4.
                t = (k + 1.0) / (count + 1);
            } else {
                const double position = static_cast<double>(k) / count + frame.time * speed;
                // Keeping only the fraction sends a dot that passes the end back to the start.
                t = position - std::floor(position);
            }
            if (!sending) t = 1 - t;
            // Needs at least one point, or the unsigned subtraction wraps round; `drawArc` calls
            // this with two or more.
            const auto last = points.size() - 1;
            const auto index = std::min(static_cast<std::size_t>(static_cast<double>(last) * t), last);
            if (!points[index]) continue;
            canvas.fillCircle(*points[index], 5.6 * dotRadius / 2, faded(arc.categoryColor, 0.22));
            canvas.fillCircle(*points[index], dotRadius, sending ? QColor(Qt::white) : arc.categoryColor);
        }
    }
}

}  // namespace

void GlobeRenderer::drawArc(GlobeCanvas& canvas, const GlobeArc& arc) const {
    std::vector<std::optional<QPointF>> points;
    if (arc.points) {
        points.reserve(arc.points->size());
        const ViewRotation rotation(ortho);
        // A point that doesn't project stays in the list as none. It breaks the line there, and it
        // keeps each index proportional to the way along the arc, which the flow dots rely on.
        for (const SpacePoint& p : *arc.points) {
            const auto projected = rotation.project(p);
            points.push_back(projected ? std::optional(toQt(*projected)) : std::nullopt);
        }
    }
    const bool isSelected = selected && *selected == arc.id;
    const LiveRate rate = rateOf(arc.id);
    const ArcLook look = lookOf(arc.style, isSelected, rate.in + rate.out);
    const QColor colour = styleColor(arc);
    const bool dashed = arc.style != Kind::allowed;
    canvas.strokeLineTwice(points, arcPen(faded(colour, look.glowOpacity), look.glowWidth, dashed),
                           arcPen(faded(colour, look.opacity), look.width, dashed));
    if (!arc.capture.empty()) {
        const QColor device = arc.capture.camera ? GlobePalette::camera : GlobePalette::microphone;
        // The sine is mapped to 0.45…0.8, so the pulse dims but never disappears.
        const double level = reduceMotion ? 0.6 : (std::sin(4 * time) * 0.5 + 0.5) * 0.35 + 0.45;
        canvas.strokeLineTwice(points, arcPen(faded(device, 0.22 * level), look.width + 5, false),
                               arcPen(faded(device, level), look.width + 1, false));
    }
    // A total of 200 means that at least one direction reaches the 100 that `drawFlowDots` asks of
    // each.
    if (arc.style == Kind::allowed && rate.in + rate.out >= 200 && points.size() >= 2) {
        drawFlowDots(canvas, *this, arc, points, rate, 1.6 + 0.35 * look.boost);
    }
}

void GlobeRenderer::drawEndMarker(GlobeCanvas& canvas, const GlobeArc& arc) const {
    const auto end = ortho.project(arc.end.lat, arc.end.lon);
    if (!end.visible) return;
    const QPointF p = toQt(end.point);
    const QColor colour = styleColor(arc);
    if (arc.style == Kind::blocked) {
        QPainterPath cross;
        cross.moveTo(p + QPointF(-4, -4));
        cross.lineTo(p + QPointF(4, 4));
        cross.moveTo(p + QPointF(4, -4));
        cross.lineTo(p + QPointF(-4, 4));
        canvas.stroke(cross, QPen(GlobePalette::blocked, 2, Qt::SolidLine, Qt::RoundCap));
    } else {
        canvas.fillCircle(p, 2.5, colour);
    }
    if (!selected || *selected != arc.id) return;
    // The radii swing over 5…9 and 10…14, so the rings never touch; the outer one runs a radian
    // ahead.
    const double wobble = reduceMotion ? 0 : 2 * std::sin(3 * time);
    const double wobbleOuter = reduceMotion ? 0 : 2 * std::sin(3 * time + 1);
    canvas.strokeCircle(p, 7 + wobble, QPen(faded(colour, 0.8), 1));
    canvas.strokeCircle(p, 12 + wobbleOuter, QPen(faded(colour, 0.5), 1));
}

// Pins placed first take the room, so this order decides which ones survive a crowd. Equal arcs
// compare false both ways, and the stable sort then keeps them as they came.
bool GlobeRenderer::pinOrder(const GlobeArc& a, const GlobeArc& b) const {
    const bool aSelected = selected && *selected == a.id;
    const bool bSelected = selected && *selected == b.id;
    if (aSelected != bSelected) return aSelected;
    if (a.capture.empty() != b.capture.empty()) return !a.capture.empty();
    return a.bytes > b.bytes;
}

void GlobeRenderer::drawPins(GlobeCanvas& canvas) const {
    std::vector<const GlobeArc*> order;
    order.reserve(arcs.size());
    for (const GlobeArc& arc : arcs) order.push_back(&arc);
    std::stable_sort(order.begin(), order.end(),
                     [this](const GlobeArc* a, const GlobeArc* b) { return pinOrder(*a, *b); });
    std::vector<QRectF> placed;
    for (const GlobeArc* arc : order) {
        // Counts pins placed, not arcs tried: one skipped for lack of room or image uses up no
        // place.
        if (placed.size() >= pinLimit) break;
        if (!arc->brand && arc->appIcon.isNull()) continue;
        const auto end = ortho.project(arc->end.lat, arc->end.lon);
        // Stricter than the end marker, which only has to be visible. The negated comparison also
        // rejects a depth that is not a number.
        if (!end.visible || !(end.depth > 0.05)) continue;
        const bool isSelected = selected && *selected == arc->id;
        const double half = isSelected ? 14.85 : 11;
        const QPointF destination = toQt(end.point);
        const QPointF centre = destination - QPointF(0, 14);
        const QRectF square(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
        // Placed squares grow by 3 points for the test, so two unselected pins need centres at
        // least 25 apart across or down. The selected pin skips the test; it sorts first, so
        // nothing has been placed before it.
        if (!isSelected && std::any_of(placed.begin(), placed.end(), [&](const QRectF& other) {
                return other.adjusted(-3, -3, 3, 3).intersects(square);
            })) {
            continue;
        }
        placed.push_back(square);
        const QColor colour = styleColor(*arc);
        QPainterPath stem(destination);
        stem.lineTo(square.center().x(), square.bottom());
        canvas.stroke(stem, QPen(faded(colour, 0.7), 1));
        if (!arc->logo.isNull()) {
            canvas.fillCircle(centre, half, QColor(Qt::white));
            // Ends with this block, so the clip to the circle doesn't cut the border, app icon and
            // label drawn later.
            CanvasState state(canvas);
            canvas.clip(GlobeCanvas::circlePath(centre, half));
            const double inset = 0.18 * half;
            canvas.drawImage(square.adjusted(inset, inset, -inset, -inset), arc->logo);
        } else if (arc->brand) {
            const std::uint32_t rgb = arc->brand->color;
            canvas.fillCircle(centre, half, QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
            canvas.drawText(centre, QString::fromStdString(arc->brand->initials()), font(0.78 * half, 800, "rounded"),
                            Qt::white);
        } else {
            canvas.drawImage(square, arc->appIcon);
        }
        canvas.strokeCircle(centre, half, QPen(colour, isSelected ? 2 : 1.2));
        // Without a brand the app icon already fills the pin. Beside one it is `half` wide and
        // hangs 0.35 × `half` over the corner, 3.85 points on an unselected pin.
        if (arc->brand && !arc->appIcon.isNull()) {
            const QPointF corner(square.right() - 0.65 * half, square.bottom() - 0.65 * half);
            canvas.drawImage(QRectF(corner, QSizeF(half, half)), arc->appIcon);
        }
        if (isSelected && !arc->label.empty()) {
            canvas.drawText(QPointF(square.center().x(), square.top() - 9), QString::fromStdString(arc->label),
                            font(11, 600), Qt::white);
        }
    }
}

void GlobeRenderer::drawMoon(GlobeCanvas& canvas, QPointF point) const {
    const QPointF c = point + QPointF(11, 9);
    QRadialGradient glow(c, 9);
    glow.setColorAt(0, faded(GlobePalette::moon, 0.35));
    glow.setColorAt(1, faded(GlobePalette::moon, 0));
    canvas.fillCircle(c, 9, glow);
    // Every moon's crescent is the same shape: cut once, moved to each.
    static const QPainterPath crescent =
        GlobeCanvas::circlePath({}, 5).subtracted(GlobeCanvas::circlePath(QPointF(3, -2), 5));
    // `translated` returns a moved copy, so the shared shape stays centred on the origin.
    canvas.fill(crescent.translated(c), GlobePalette::moon);
}

// Expects an arc with a device in use: with neither, it would draw the microphone's badge. With
// both, the camera's wins.
void GlobeRenderer::drawCaptureBadge(GlobeCanvas& canvas, const GlobeArc& arc) const {
    const auto end = ortho.project(arc.end.lat, arc.end.lon);
    if (!end.visible || !(end.depth > 0.05)) return;
    const bool camera = arc.capture.camera;
    const QPointF b = toQt(end.point) + QPointF(13, 9);
    canvas.fillCircle(b, 8, camera ? GlobePalette::camera : GlobePalette::microphone);
    canvas.strokeCircle(b, 8, QPen(QColor::fromRgbF(0, 0, 0, 0.35f), 1));
    if (!symbols) return;
    // Rounded up to whole device pixels so that the glyph isn't enlarged when drawn: at a ratio of
    // 1.5, 13.5 becomes 14. Without a glyph the plain disc remains.
    const int pixels = static_cast<int>(std::ceil(9 * devicePixelRatio));
    const QImage glyph = symbols(camera ? "video.fill" : "mic.fill", QColor::fromRgbF(0, 0, 0, 0.8f), pixels);
    if (!glyph.isNull()) canvas.drawImage(QRectF(b.x() - 4.5, b.y() - 4.5, 9, 9), glyph);
}

}  // namespace sentora
