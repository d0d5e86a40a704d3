/*
 * Draws the globe's shapes by two routes that must keep one stacking order. Circles, polylines and
 * kept gradient shapes go into a batch for the raster when pixels() allows it; the rest goes to
 * the QPainter. Since batched shapes are not on the image yet, flush has to run before the painter
 * draws, or older shapes would end up on top. Of the two batches, one collects while the other may
 * be drawn by a helper, and beginLayer swaps them. Without a usable image nothing is batched and
 * flush does nothing.
 */
#include "globe/PainterCanvas.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <functional>

#include "globe/PaintMemo.h"

namespace sentora {
namespace {

// The painter's opacity on a straight colour.
QRgb withOpacity(QRgb colour, double opacity) {
    // An alpha of 200 at opacity 0.5 becomes 100.
    const int alpha = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * qAlpha(colour)));
    return qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha);
}

// A gradient of one colour whose opacity alone changes, padded: linear (the night side's) or
// radial from its focal centre (glows), as a ramp in points.
struct OneColourRamp {
    QRgb colour;
    SoftRaster::Ramp ramp;
};
// Reads a gradient brush as a ramp, or gives none when the ramp could not show it exactly: a ramp
// holds two ends with an opacity at each, so further stops, repeats, a transformed brush or an
// off-centre focus are refused.
std::optional<OneColourRamp> oneColourRamp(const QBrush& brush) {
    const QGradient* gradient = brush.gradient();
    if (gradient == nullptr || !brush.transform().isIdentity()) return std::nullopt;
    const QGradientStops stops = gradient->stops();
    if (stops.size() != 2 || stops[0].first != 0 || stops[1].first != 1) return std::nullopt;
    if (gradient->spread() != QGradient::PadSpread || gradient->coordinateMode() != QGradient::LogicalMode) {
        return std::nullopt;
    }
    const QColor a = stops[0].second, b = stops[1].second;
    // rgb() leaves the alpha out, so the stops may differ in opacity but not in colour.
    if (a.rgb() != b.rgb()) return std::nullopt;
    SoftRaster::Ramp ramp{.opacityFrom = a.alphaF(), .opacityTo = b.alphaF()};
    if (gradient->type() == QGradient::LinearGradient) {
        const auto* linear = static_cast<const QLinearGradient*>(gradient);
        ramp.from = linear->start();
        ramp.to = linear->finalStop();
    } else if (gradient->type() == QGradient::RadialGradient) {
        const auto* radial = static_cast<const QRadialGradient*>(gradient);
        if (radial->focalPoint() != radial->center() || radial->focalRadius() != 0) return std::nullopt;
        ramp.from = radial->center();
        // The radius is stored as a point that far from the centre, so mapping both ends to pixels
        // scales it too.
        ramp.to = radial->center() + QPointF(radial->radius(), 0);
        ramp.radial = true;
    } else {
        return std::nullopt;
    }
    // The colour is made opaque because the ramp already carries the stops' alpha; keeping it here
    // would count it twice.
    return OneColourRamp{qRgba(a.red(), a.green(), a.blue(), 255), ramp};
}

}  // namespace

// Decides once whether the raster can be used: image_ stays null, and everything goes through the
// painter, unless there is a scratch and the device is an image the raster accepts and nobody else
// shares.
PainterCanvas::PainterCanvas(QPainter& painter, SoftRaster::Scratch* scratch, PaintMemo* memo)
    : painter_(painter), scratch_(scratch), memo_(memo) {
    QPaintDevice* device = painter_.device();
    if (scratch_ == nullptr || device == nullptr || device->devType() != QInternal::Image) return;
    auto* image = static_cast<QImage*>(device);
    // Writing into a shared image would part it from the painter's.
    if (!SoftRaster::canDrawOn(*image) || !image->isDetached()) return;
    image_ = image;
    deviceClip_ = image_->rect();
    // Takes the bounding rectangle of the clip in force now; clips added later through clip() are
    // counted instead, and keep the raster from being used.
    if (painter_.hasClipping()) {
        deviceClip_ &= painter_.combinedTransform().mapRect(painter_.clipBoundingRect()).toAlignedRect();
    }
}

// Shapes may still be waiting, so the painter, its image and the scratch must be alive when the
// canvas goes.
PainterCanvas::~PainterCanvas() { flush(); }

void PainterCanvas::flush() {
    if (image_ == nullptr) return;
    // drawing_ holds the earlier layers, so it has to be finished before batch_ is drawn over it.
    scratch_->blended += drawing_->finish();
    if (!batch_->empty()) scratch_->blended += batch_->draw(raster());
}

void PainterCanvas::beginLayer(GlobeLayer) {
    // While the helper is still busy there is no swap: the new layer's shapes simply join the
    // current batch, which keeps their order.
    if (image_ == nullptr || batch_->empty() || !drawing_->done()) return;
    scratch_->blended += drawing_->finish();
    std::swap(batch_, drawing_);
    drawing_->start(raster());
}

void PainterCanvas::save() {
    painter_.save();
    // The count is saved along with the painter's state so that leaving a clip lets the raster
    // draw again.
    savedClipPaths_.push_back(clipPaths_);
}

void PainterCanvas::restore() {
    painter_.restore();
    // Needs a matching save: back() on an empty vector is undefined.
    clipPaths_ = savedClipPaths_.back();
    savedClipPaths_.pop_back();
}

void PainterCanvas::clip(const QPainterPath& path) {
    painter_.setClipPath(path, Qt::IntersectClip);
    // No flush is needed: shapes already batched are drawn within deviceClip_, which this does not
    // change.
    ++clipPaths_;
}

std::optional<PainterCanvas::Pixels> PainterCanvas::pixels() {
    if (image_ == nullptr || clipPaths_ > 0 || painter_.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return std::nullopt;
    }
    const QTransform transform = painter_.combinedTransform();
    // One positive scale for both axes keeps circles round and lets a single factor convert radii,
    // pen widths and dashes.
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() || transform.m11() <= 0) {
        return std::nullopt;
    }
    return Pixels{transform, transform.m11(), painter_.opacity()};
}

std::optional<QRgb> PainterCanvas::solid(const QBrush& brush) {
    if (brush.style() != Qt::SolidPattern) return std::nullopt;
    return brush.color().rgba();
}

void PainterCanvas::fill(const QPainterPath& path, const QBrush& brush) {
    if (memo_ != nullptr && brush.gradient() != nullptr) {
        auto target = pixels();
        // Without a target the memo may paint through the painter, so waiting shapes must come
        // first; with one, the kept pixels join the batch in their turn.
        if (!target) flush();
        if (memo_->fill(painter_, path, brush, target ? batch_ : nullptr)) return;
    }
    flush();
    painter_.fillPath(path, brush);
}

std::optional<PainterCanvas::Line> PainterCanvas::line(const QPen& pen, const Pixels& target) {
    const auto colour = solid(pen.brush());
    // The width test is written as a negation so that a NaN is refused along with zero and
    // negative widths.
    if (!colour || pen.capStyle() != Qt::RoundCap || pen.isCosmetic() || !(pen.widthF() > 0) || pen.dashOffset() != 0) {
        return std::nullopt;
    }
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::CustomDashLine) return std::nullopt;
    Line line{withOpacity(*colour, target.opacity), pen.widthF() * target.scale, {}};
    if (pen.style() == Qt::CustomDashLine) {
        // Qt gives dashes in pen widths: a dash of 3 on a 2-point pen at scale 2 is 12 pixels.
        for (const double dash : pen.dashPattern()) line.dashes.push_back(dash * pen.widthF() * target.scale);
    }
    return line;
}

bool PainterCanvas::strokeLines(const QPainterPath& path, const Pixels& target,
                                const std::function<void(std::span<const QPointF>)>& strokeOne) {
    if (path.isEmpty()) return false;
    // The whole path is checked before anything is handed out; a curve found halfway would leave
    // lines drawn that the caller then draws again.
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isCurveTo()) return false;
    }
    points_.clear();
    // The extra round past the last element hands over the final polyline, which no further move
    // ends.
    for (int i = 0; i <= path.elementCount(); ++i) {
        // A lone point has no line to stroke, as the painter sees it.
        if (i == path.elementCount() || (path.elementAt(i).isMoveTo() && !points_.empty())) {
            if (points_.size() > 1) strokeOne(points_);
            points_.clear();
        }
        if (i < path.elementCount()) points_.push_back(target.map(path.elementAt(i)));
    }
    return true;
}

std::optional<std::pair<PainterCanvas::Line, PainterCanvas::Line>> PainterCanvas::linePair(const QPen& under,
                                                                                           const QPen& over,
                                                                                           const Pixels& target) {
    auto below = line(under, target);
    auto above = line(over, target);
    const auto sameDashes = [](const std::vector<double>& a, const std::vector<double>& b) {
        // Dashes were multiplied by different pen widths, so equal lengths may differ by rounding:
        // 6 widths of 2 and 12 widths of 1 both mean 12 points.
        return std::ranges::equal(a, b, [](double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max(1.0, x); });
    };
    if (!below || !above || above->width > below->width || !sameDashes(below->dashes, above->dashes)) {
        return std::nullopt;
    }
    return std::pair{std::move(*below), std::move(*above)};
}

void PainterCanvas::strokePair(std::span<const QPointF> points, const std::pair<Line, Line>& lines) {
    const auto& [below, above] = lines;
    batch_->strokePolylineTwice(points, below.width, below.colour, above.width, above.colour, below.dashes, *scratch_);
}

void PainterCanvas::stroke(const QPainterPath& path, const QPen& pen) {
    // A plain polyline with round ends in one colour: the arcs, their crosses and dashes.
    if (auto target = pixels()) {
        if (const auto plain = line(pen, *target)) {
            const bool drawn = strokeLines(path, *target, [&](std::span<const QPointF> points) {
                batch_->strokePolyline(points, plain->width, plain->colour, plain->dashes, *scratch_);
            });
            if (drawn) return;
        }
    }
    // A gradient pen has no solid colour, so line() has refused it above and it arrives here.
    if (memo_ != nullptr && pen.brush().gradient() != nullptr) {
        auto target = pixels();
        if (!target) flush();
        if (memo_->stroke(painter_, path, pen, target ? batch_ : nullptr)) return;
    }
    flush();
    painter_.strokePath(path, pen);
}

void PainterCanvas::strokeTwice(const QPainterPath& path, const QPen& under, const QPen& over) {
    if (auto target = pixels()) {
        if (const auto lines = linePair(under, over, *target)) {
            const bool drawn =
                strokeLines(path, *target, [&](std::span<const QPointF> points) { strokePair(points, *lines); });
            if (drawn) return;
        }
    }
    GlobeCanvas::strokeTwice(path, under, over);
}

void PainterCanvas::strokeLineTwice(std::span<const std::optional<QPointF>> points, const QPen& under,
                                    const QPen& over) {
    auto target = pixels();
    const auto lines = target ? linePair(under, over, *target) : std::nullopt;
    if (!lines) {
        GlobeCanvas::strokeLineTwice(points, under, over);
        return;
    }
    points_.clear();
    // An empty point breaks the line, and the round past the end closes the last piece: A, B,
    // none, C, D gives the lines AB and CD, while a single point between gaps is dropped.
    for (std::size_t i = 0; i <= points.size(); ++i) {
        if (i < points.size() && points[i]) {
            points_.push_back(target->map(*points[i]));
            continue;
        }
        if (points_.size() > 1) strokePair(points_, *lines);
        points_.clear();
    }
}

void PainterCanvas::fillCircle(QPointF centre, double radius, const QBrush& brush) {
    if (auto target = pixels()) {
        const QPointF at = target->map(centre);
        if (const auto colour = solid(brush)) {
            batch_->fillDisc(at, radius * target->scale, withOpacity(*colour, target->opacity));
            return;
        }
        // A solid colour or a simple glow is batched as a disc; other brushes fall through to
        // fill() as a path, where a gradient may still come from the memo.
        if (const auto shaded = oneColourRamp(brush)) {
            const SoftRaster::Ramp& ramp = shaded->ramp;
            const SoftRaster::Ramp pixelsRamp{target->map(ramp.from), target->map(ramp.to),
                                              ramp.opacityFrom * target->opacity, ramp.opacityTo * target->opacity,
                                              ramp.radial};
            batch_->fillDisc(at, radius * target->scale, shaded->colour, pixelsRamp);
            return;
        }
    }
    fill(circlePath(centre, radius), brush);
}

void PainterCanvas::fillCircles(std::span<const Circle> circles, const QBrush& brush) {
    const auto colour = solid(brush);
    // pixels() is asked only for a solid brush, so an empty target covers both reasons to fall
    // back.
    auto target = colour ? pixels() : std::nullopt;
    if (!target) {
        GlobeCanvas::fillCircles(circles, brush);
        return;
    }
    dots_.clear();
    for (const Circle& circle : circles) dots_.push_back({target->map(circle.centre), circle.radius * target->scale});
    batch_->fillDiscs(dots_, withOpacity(*colour, target->opacity));
}

void PainterCanvas::strokeCircle(QPointF centre, double radius, const QPen& pen) {
    const auto colour = solid(pen.brush());
    // The cap style is not tested, unlike in line(): a closed circle has no ends.
    if (colour && pen.style() == Qt::SolidLine && !pen.isCosmetic() && pen.widthF() > 0) {
        if (auto target = pixels()) {
            batch_->strokeCircle(target->map(centre), radius * target->scale, pen.widthF() * target->scale,
                                 withOpacity(*colour, target->opacity));
            return;
        }
    }
    stroke(circlePath(centre, radius), pen);
}

void PainterCanvas::drawImage(const QRectF& target, const QImage& image) {
    flush();
    painter_.save();
    // The hint is set between save and restore so that it does not carry over to later drawing.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(target, image);
    painter_.restore();
}

void PainterCanvas::drawText(const QPointF& center, const QString& text, const QFont& font, const QColor& color) {
    // With an ascent of 12 and a descent of 4 the baseline lies 4 below the centre, and the text
    // spans from 8 above it to 8 below.
    const QFontMetricsF metrics(font, painter_.device());
    const double width = metrics.horizontalAdvance(text);
    // The baseline that puts the line's ink box, ascent to descent, around the centre.
    const QPointF baseline(center.x() - width / 2, center.y() + (metrics.ascent() - metrics.descent()) / 2);
    flush();
    painter_.save();
    painter_.setFont(font);
    painter_.setPen(color);
    painter_.drawText(baseline, text);
    painter_.restore();
}

QSizeF PainterCanvas::measureText(const QString& text, const QFont& font) {
    // Uses the same device metrics as drawText, so a measured width matches the one drawn; nothing
    // is painted, so no flush is needed.
    const QFontMetricsF metrics(font, painter_.device());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace sentora
