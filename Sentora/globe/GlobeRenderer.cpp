/*
 * Paints a globe frame as a stack of layers, from the atmosphere up to the home shield, and finds
 * the ring slice or connection under a point. The order of the steps in draw decides what covers
 * what. Drawing and hit testing read the same ortho and the same slice angles, so slices must have
 * passed through layoutRing before either. The frame itself stays unchanged, and the land step
 * alone is handed the cache.
 */
#include "globe/GlobeRenderer.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geo/Polyline.h"
#include "globe/GlobeCanvas.h"
#include "globe/GlobeSpace.h"

namespace sentora {
namespace {

constexpr double degrees = std::numbers::pi / 180;

QPointF toQt(tolva::ScreenPoint point) { return {point.x, point.y}; }

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

// Bands of the atmosphere's halo: where (0 the centre, 1 the halo's edge, 0.8 the rim) and how
// opaque.
struct Stop {
    double at;
    double opacity;
};
constexpr Stop atmosphereStops[] = {{0, 0}, {0.74, 0}, {0.8, 0.38}, {0.88, 0.1}, {1, 0}};
constexpr Stop eclipseStops[] = {{0, 0}, {0.77, 0}, {0.8, 0.95}, {0.84, 0.45}, {0.93, 0.14}, {1, 0}};

void drawAtmosphere(GlobeCanvas& canvas, const GlobeRenderer& frame, QPointF centre, double r) {
    // The gradient is 1.25 radii wide, which puts stop 0.8 on the rim: 0.8 × 1.25 = 1. A change to
    // either number must keep that product.
    QRadialGradient gradient(centre, 1.25 * r);
    const std::span<const Stop> stops = frame.theme.eclipse ? std::span<const Stop>(eclipseStops) : atmosphereStops;
    for (const Stop& stop : stops) gradient.setColorAt(stop.at, faded(frame.theme.atmosphere, stop.opacity));
    canvas.fillCircle(centre, 1.25 * r, gradient);
}

void drawSphere(GlobeCanvas& canvas, const GlobeRenderer& frame, QPointF centre, double r) {
    // The lit point lies up and to the left, about 0.53 radii from the centre. The far rim is then
    // 1.53 radii from it, beyond the gradient's 1.4, so the last strip there is plain sphereShade.
    QRadialGradient gradient(centre + QPointF(-0.35 * r, -0.4 * r), 1.4 * r);
    gradient.setColorAt(0, frame.theme.sphereLit);
    gradient.setColorAt(1, frame.theme.sphereShade);
    canvas.fillCircle(centre, r, gradient);
}

// The side of the disc away from the sun, darkened; the dark band moves across as the sun goes
// behind the globe.
void drawNight(GlobeCanvas& canvas, const GlobeRenderer& frame, QPointF centre, double r) {
    const auto sun = frame.ortho.rotate(frame.sun->lat * degrees, frame.sun->lon * degrees);
    // The length of the sun's direction as seen on screen. Near 0 the sun is almost straight ahead
    // or straight behind and gives no direction to divide by: behind, the whole disc is darkened
    // evenly; ahead, nothing is drawn.
    const double h = std::hypot(sun.x, sun.y);
    // The shade fills the disc itself, so it needs no clip to stay on it.
    if (h > 0.02) {
        // The y is negated because the view's y points up and the screen's points down.
        const QPointF towardSun(sun.x / h, -sun.y / h);
        // The fade slides with the sun's depth. With the sun at the side (z = 0) it runs from 0.28
        // radii on the night side to 0.1 on the day side. At z = 0.9 it runs from -1.18 to -0.8,
        // so just the far edge is dark; at z = -0.9, from 0.62 to 1, so nearly the whole disc is.
        QLinearGradient gradient(centre + (-0.28 - sun.z) * r * towardSun, centre + (0.1 - sun.z) * r * towardSun);
        gradient.setColorAt(0, faded(GlobePalette::nightShade, 0.34));
        gradient.setColorAt(1, faded(GlobePalette::nightShade, 0));
        canvas.fillCircle(centre, r, gradient);
    } else if (sun.z < 0) {
        canvas.fillCircle(centre, r, faded(GlobePalette::nightShade, 0.3));
    }
}

QPen plainPen(const QBrush& brush, double width) {
    QPen pen(brush, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void drawRim(GlobeCanvas& canvas, const GlobeRenderer& frame, QPointF centre, double r) {
    if (frame.theme.eclipse) {
        canvas.strokeCircle(centre, r, plainPen(faded(frame.theme.rimA, 0.35), 10));
        canvas.strokeCircle(centre, r, plainPen(QColor(255, 106, 92), 2.2));
        return;
    }
    canvas.strokeCircle(centre, r, plainPen(faded(frame.theme.rimA, 0.12), 6));
    // Runs between corners of the square around the disc. The rim meets that diagonal at about
    // 0.15 and 0.85, so neither end colour is reached in full.
    QLinearGradient gradient(centre - QPointF(r, r), centre + QPointF(r, r));
    gradient.setColorAt(0, faded(frame.theme.rimA, 0.9));
    gradient.setColorAt(1, faded(frame.theme.rimB, 0.35));
    canvas.strokeCircle(centre, r, plainPen(gradient, 1.4));
}

// A slice of the ring as a line of points a degree or less apart: indistinguishable from the arc
// at the ring's size, and drawn as a plain line. Degrees clockwise from 12 o'clock.
QPainterPath ringArc(QPointF centre, double radius, double start, double end) {
    constexpr double step = 1.0;
    // Rounded up so that no step exceeds a degree: a 10.5° slice gets 11 steps of about 0.95°. At
    // least one step keeps the division below valid for an empty slice.
    const int count = std::max(1, static_cast<int>(std::ceil((end - start) / step)));
    QPainterPath path;
    for (int i = 0; i <= count; ++i) {
        const double angle = (start + (end - start) * i / count) * degrees;
        // Sine for x and minus cosine for y put 0° at the top and 90° at the right.
        const QPointF at(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle));
        if (i == 0) {
            path.moveTo(at);
        } else {
            path.lineTo(at);
        }
    }
    return path;
}

}  // namespace

void GlobeRenderer::draw(GlobeCanvas& canvas, GlobeCache& cache) const {
    const QPointF centre = toQt(ortho.center);
    const double r = ortho.radius;
    canvas.beginLayer(GlobeLayer::atmosphere);
    drawAtmosphere(canvas, *this, centre, r);
    canvas.beginLayer(GlobeLayer::sphere);
    drawSphere(canvas, *this, centre, r);
    canvas.beginLayer(GlobeLayer::land);
    drawLand(canvas, cache);
    // The same condition by which drawLand splits its dots, so the shade and the night dots appear
    // together.
    if (sun && !theme.eclipse) {
        canvas.beginLayer(GlobeLayer::night);
        drawNight(canvas, *this, centre, r);
    }
    canvas.beginLayer(GlobeLayer::rim);
    drawRim(canvas, *this, centre, r);
    if (!ring.empty()) {
        canvas.beginLayer(GlobeLayer::ring);
        drawRing(canvas);
    }
    if (!arcs.empty()) {
        canvas.beginLayer(GlobeLayer::arcs);
        for (const GlobeArc& arc : arcs) {
            const bool faded = highlightCountry && arc.country != highlightCountry;
            if (!faded) {
                drawArc(canvas, arc);
                continue;
            }
            CanvasState state(canvas);
            canvas.multiplyOpacity(0.18);
            drawArc(canvas, arc);
        }
        // Markers get their own pass over the arcs, so that a later arc's line can't cross an
        // earlier arc's marker.
        canvas.beginLayer(GlobeLayer::endMarkers);
        for (const GlobeArc& arc : arcs) drawEndMarker(canvas, arc);
        canvas.beginLayer(GlobeLayer::pins);
        drawPins(canvas);
        if (sun && !theme.eclipse) {
            canvas.beginLayer(GlobeLayer::moons);
            for (const GlobeArc& arc : arcs) {
                const LiveRate rate = rateOf(arc.id);
                // Both directions count together: 150 in and 60 out pass, 120 and 70 don't.
                if (rate.in + rate.out < 200) continue;
                // Arc ends are kept in radians, while isNight takes degrees.
                if (!isNight(arc.end.lat / degrees, arc.end.lon / degrees, *sun)) continue;
                const auto end = ortho.project(arc.end.lat, arc.end.lon);
                if (end.visible) drawMoon(canvas, toQt(end.point));
            }
        }
        canvas.beginLayer(GlobeLayer::captureBadges);
        for (const GlobeArc& arc : arcs) {
            if (!arc.capture.empty()) drawCaptureBadge(canvas, arc);
        }
    }
    // Drawn last and outside the arcs' block, so the shield stays on top and shows even with no
    // connections. Unlike arc ends, origin is in degrees.
    const auto home = ortho.project(origin.lat * degrees, origin.lon * degrees);
    if (home.visible) {
        canvas.beginLayer(GlobeLayer::home);
        drawHome(canvas, toQt(home.point));
    }
}

// The sum is the cosine of the angle between the place and the subsolar point. With the sun at 0°,
// 0°, longitude 90° on the equator gives 0 and is still day; 91° gives about -0.017 and is night.
// The land dots are split at the same -0.01.
bool GlobeRenderer::isNight(double lat, double lon, tolva::Coord sun) {
    const double d = std::sin(lat * degrees) * std::sin(sun.lat * degrees) +
                     std::cos(lat * degrees) * std::cos(sun.lat * degrees) * std::cos((lon - sun.lon) * degrees);
    return d < -0.01;
}

void GlobeRenderer::drawRing(GlobeCanvas& canvas) const {
    const QPointF centre = toQt(ortho.center);
    const double radius = ortho.radius + ringGap;
    canvas.strokeCircle(centre, radius, plainPen(white(0.04), 3));
    for (const RingSlice& slice : ring) {
        const QPainterPath path = ringArc(centre, radius, slice.start, slice.end);
        struct Look {
            double glowWidth, glowOpacity, coreWidth, coreOpacity;
        };
        const Look look = !highlightCountry                 ? Look{9, 0.2, 3, 1}
                          : *highlightCountry == slice.code ? Look{13, 0.2, 5, 1}
                                                            : Look{9, 0.06, 3, 0.35};
        // The wide, faint glow goes first and the narrow core over it.
        for (const auto& [width, opacity] :
             {std::pair{look.glowWidth, look.glowOpacity}, std::pair{look.coreWidth, look.coreOpacity}}) {
            QPen pen(faded(slice.color, opacity), width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            canvas.stroke(path, pen);
        }
    }
}

void GlobeRenderer::drawHome(GlobeCanvas& canvas, QPointF p) const {
    QRadialGradient halo(p, 22);
    halo.setColorAt(0, faded(theme.rimB, 0.55));
    halo.setColorAt(1, faded(theme.rimB, 0));
    canvas.fillCircle(p, 22, halo);
    if (!reduceMotion) {
        // The fraction of 0.6 × time, so a pulse lasts about 1.67 seconds. At time 2.5 the phase
        // is 0.5, the radius 23 and the opacity 0.35. The circle has faded to nothing by its
        // widest, which hides the jump back to radius 10.
        const double phase = 0.6 * time - std::floor(0.6 * time);
        canvas.strokeCircle(p, 26 * phase + 10, plainPen(faded(theme.rimA, (1 - phase) * 0.7), 1.2));
    }
    QPainterPath shield;
    shield.moveTo(p.x(), p.y() - 9.5);
    shield.lineTo(p.x() + 8, p.y() - 6);
    shield.cubicTo(p.x() + 8, p.y() + 2, p.x() + 5.333, p.y() + 7, p.x(), p.y() + 9.5);
    shield.cubicTo(p.x() - 5.333, p.y() + 7, p.x() - 8, p.y() + 2, p.x() - 8, p.y() - 6);
    shield.closeSubpath();
    QLinearGradient gradient(p.x(), p.y() - 9.5, p.x(), p.y() + 9.5);
    gradient.setColorAt(0, theme.rimA);
    gradient.setColorAt(1, theme.rimB);
    canvas.fill(shield, gradient);
    canvas.stroke(shield, plainPen(white(0.85), 1));
}

std::optional<GlobeRenderer::RingSlice> GlobeRenderer::ringSlice(QPointF point) const {
    const QPointF d = point - toQt(ortho.center);
    // Accepts points between 14 and 38 outside the rim (26 ± 12).
    if (!(std::abs(std::hypot(d.x(), d.y()) - (ortho.radius + ringGap)) < ringHitTolerance)) return std::nullopt;
    // The inverse of ringArc's angle. atan2 gives -180 to 180, so a point straight to the left
    // comes out as -90 and is lifted to 270.
    double angle = std::atan2(d.x(), -d.y()) / degrees;
    if (angle < 0) angle += 360;
    for (const RingSlice& slice : ring) {
        // Widening by the gap gives back what layoutRing took off, so there is no dead space
        // between slices. On a shared border the earlier slice wins.
        if (slice.start - ringSliceGap <= angle && angle <= slice.end + ringSliceGap) return slice;
    }
    return std::nullopt;
}

std::optional<HostKey> GlobeRenderer::hostKey(QPointF point, double tolerance) const {
    const HostKey* nearest = nullptr;
    double nearestDistance = 0;
    for (const GlobeArc& arc : arcs) {
        const auto end = ortho.project(arc.end.lat, arc.end.lon);
        if (!end.visible) continue;
        const QPointF at = toQt(end.point);
        const QPointF pin = at - QPointF(0, 14);
        const double distance = std::min(std::hypot(point.x() - at.x(), point.y() - at.y()),
                                         std::hypot(point.x() - pin.x(), point.y() - pin.y()));
        // The strict comparison leaves a tie with the earlier arc.
        if (distance <= tolerance && (nearest == nullptr || distance < nearestDistance)) {
            nearest = &arc.id;
            nearestDistance = distance;
        }
    }
    // A destination or pin within reach wins even when some arc's line passes closer.
    if (nearest != nullptr) return *nearest;
    // The keys are pointers into arcs, valid for this call. Hidden points stay in the line as
    // empty entries, and an arc without points gives an empty line.
    std::vector<std::pair<const HostKey*, std::vector<std::optional<tolva::ScreenPoint>>>> lines;
    lines.reserve(arcs.size());
    const ViewRotation rotation(ortho);
    for (const GlobeArc& arc : arcs) {
        std::vector<std::optional<tolva::ScreenPoint>> line;
        if (arc.points) {
            line.reserve(arc.points->size());
            for (const SpacePoint& p : *arc.points) line.push_back(rotation.project(p));
        }
        lines.emplace_back(&arc.id, std::move(line));
    }
    const auto found = tolva::Polyline::nearest(lines, {point.x(), point.y()}, 6);
    return found ? std::optional(**found) : std::nullopt;
}

// Shares of 0.75 and 0.25 become 1.25° to 268.75° and 271.25° to 358.75°. A lone slice gets no
// gap, so a full share closes the circle.
std::vector<GlobeRenderer::RingSlice> GlobeRenderer::layoutRing(std::vector<RingSlice> slices) {
    const double gap = slices.size() == 1 ? 0 : ringSliceGap;
    double sum = 0;
    for (RingSlice& slice : slices) {
        slice.start = sum + gap;
        // A slice thinner than its two gaps would end before it starts, so it gets half a degree.
        // The running sum still advances by the share alone, which keeps later slices in place.
        slice.end = std::max(sum + slice.share * 360 - gap, slice.start + 0.5);
        sum += slice.share * 360;
    }
    return slices;
}

LiveRate GlobeRenderer::rateOf(const HostKey& key) const {
    if (!liveRates) return {};
    return liveRates(key).value_or(LiveRate{});
}

QFont GlobeRenderer::font(double points, int weight, const QString& design) const {
    if (fonts) return fonts(points, weight, design);
    QFont plain;
    // Qt accepts just pixel sizes above 0, hence the floor of 1. This fallback ignores the design.
    plain.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    plain.setWeight(static_cast<QFont::Weight>(weight));
    return plain;
}

QColor GlobeRenderer::styleColor(const GlobeArc& arc) {
    switch (arc.style) {
        case tolva::ArcStyle::Kind::allowed: return arc.categoryColor;
        case tolva::ArcStyle::Kind::partlyBlocked: return GlobePalette::partlyBlocked;
        case tolva::ArcStyle::Kind::blocked: return GlobePalette::blocked;
    }
    return arc.categoryColor;
}

}  // namespace sentora
