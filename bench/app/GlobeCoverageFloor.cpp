/*
 * Records discs, rings and lines as plain shapes in device pixels, then measures and blends them
 * into an image with a bare SSE2 loop. The fill and stroke calls scale their geometry by `scale_`,
 * settle one flat colour per shape and append to `shapes_`, whose entries point by index into
 * `discs_`, `rings_` or `lines_`; a line in turn owns a run of `pieces_`. Nothing touches pixels
 * until `draw`, which replays the recording in bands of rows on two threads. It leaves the
 * recording as it was, so it can run again on a fresh image of 32-bit premultiplied pixels.
 */
#include "GlobeCoverageFloor.h"

#include <QFontMetricsF>
#include <QGradient>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#if !defined(__SSE2__)
#error "the floor measures four pixels at a time with SSE2"
#endif
#include <emmintrin.h>

#include "globe/PixelLanes.h"

namespace sentora {
namespace {

// A band is the unit of work a thread claims. Bands share no row, so the two threads can write the
// image without a lock.
constexpr int rowsPerBand = 40;

// Four pixels at `pixels` under `source` (premultiplied, in 16-bit lanes) seen through `fraction`.
inline void blendFour(std::uint32_t* pixels, __m128 fraction, __m128i source) {
    const __m128i zero = _mm_setzero_si128();
    using pixelLanes::alphas;
    using pixelLanes::times;
    // Adding a half before truncating rounds to the nearest of 0..255: a fraction of 0.5 becomes
    // 128.
    const __m128i coverage = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(fraction, _mm_set1_ps(255)), _mm_set1_ps(0.5f)));
    // Each pixel's coverage has to stand beside all four of its channels: c0 c1 c2 c3 becomes c0
    // c0 c1 c1 c2 c2 c3 c3 here, and the next two lines double the pairs again, two pixels to a
    // register.
    const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(coverage, coverage), _mm_packs_epi32(coverage, coverage));
    const __m128i shown01 = times(source, _mm_unpacklo_epi32(pairs, pairs));
    const __m128i shown23 = times(source, _mm_unpackhi_epi32(pairs, pairs));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    // Source over destination: what lies below is weakened by 255 less the alpha already scaled by
    // coverage, so a lane with a fraction of 0 adds no colour of its own.
    const __m128i out01 =
        _mm_add_epi16(shown01, times(_mm_unpacklo_epi8(below, zero), _mm_sub_epi16(full, alphas(shown01))));
    const __m128i out23 =
        _mm_add_epi16(shown23, times(_mm_unpackhi_epi8(below, zero), _mm_sub_epi16(full, alphas(shown23))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_packus_epi16(out01, out23));
}

// The colour's bytes widened to 16 bits, twice over, so one register serves both two-pixel halves
// in `blendFour`.
inline __m128i lanes(std::uint32_t colour) {
    return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128());
}

// Turns a distance inside an edge, in pixels, into coverage: negative is 0, beyond one pixel is 1,
// and between them the edge fades.
inline __m128 clampedFraction(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1)); }

// Runs `measure(x, px)` over the columns first..last of a row four at a time, `px` the pixels'
// centres; lanes past `last` measure nothing. Gives the pixels measured.
template <class Measure>
std::uint64_t acrossRow(int first, int last, int width, Measure measure) {
    // Callers pass columns that may lie off the image. A run wholly outside, or one that is empty
    // to begin with, ends up with `first` past `last` and counts as 0.
    first = std::max(first, 0);
    last = std::min(last, width - 1);
    if (first > last) return 0;
    // The last group keeps inside the row.
    for (int x = first; x <= last; x += 4) {
        // The load and store take four whole pixels, so the width must be at least 4. With a width
        // of 10 and a run of 0..9, the third group starts at 8 but is moved back to 6.
        const int at = std::min(x, width - 4);
        const __m128 px = _mm_add_ps(_mm_set1_ps(static_cast<float>(at) + 0.5f), _mm_set_ps(3, 2, 1, 0));
        // `measure` must mask its fraction with this, since a group moved back covers pixels
        // already blended. In the example above the centres are 6.5 to 9.5 and only 8.5 and 9.5
        // pass, so 6 and 7 aren't blended twice.
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(px, _mm_set1_ps(static_cast<float>(x) + 0.5f)),
                                         _mm_cmple_ps(px, _mm_set1_ps(static_cast<float>(last) + 0.5f)));
        measure(at, px, inside);
    }
    return static_cast<std::uint64_t>(last - first + 1);
}

// A bare cast rounds towards zero, which would turn -0.5 into 0 instead of -1 for shapes reaching
// past the left or top edge.
int floorOf(double v) { return static_cast<int>(std::floor(v)); }
int ceilOf(double v) { return static_cast<int>(std::ceil(v)); }

}  // namespace

// Needs an opacity pushed beforehand: taking the back of an empty vector is undefined.
void GlobeCoverageFloor::restore() {
    opacity_ = opacities_.back();
    opacities_.pop_back();
}

// The size stays in points, without `scale_`, like the coordinates the drawing calls receive.
QSizeF GlobeCoverageFloor::measureText(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

QRgb GlobeCoverageFloor::colourOf(const QBrush& brush) const {
    QColor colour = brush.color();
    if (brush.gradient() != nullptr && !brush.gradient()->stops().empty()) {
        // Its most opaque stop: a glow fading out from a clear middle is drawn all the same.
        colour = brush.gradient()->stops()[0].second;
        for (const auto& stop : brush.gradient()->stops()) {
            if (stop.second.alpha() > colour.alpha()) colour = stop.second;
        }
    }
    // The current opacity is folded in while recording, so `draw` needs no opacity state. The
    // result isn't premultiplied yet: discs and rings do that themselves, while lines hand it to
    // `SoftRaster` as it is.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity_));
    return colour.rgba();
}

void GlobeCoverageFloor::fillCircle(QPointF centre, double radius, const QBrush& brush) {
    const std::uint32_t colour = qPremultiply(colourOf(brush));
    if (qAlpha(colour) == 0) return;
    // Gradient discs other than the night side's stand still while the globe turns: the frame
    // keeps their pixels and puts them back, so here they are put without measuring.
    const bool kept = brush.gradient() != nullptr && brush.style() != Qt::LinearGradientPattern;
    // Coverage is `outer` less the distance from the centre, so the extra half pixel puts half
    // coverage on the true edge. A radius of 3 at a scale of 2 gives 6.5, and a pixel centre 6
    // away gets 0.5. The minimum keeps a tiny dot from vanishing between pixel centres.
    Disc disc{centre * scale_, std::max(radius * scale_, 0.5) + 0.5, colour, {}, {}, kept};
    if (brush.style() == Qt::LinearGradientPattern) {
        // A gradient that fades to nothing is drawn only where it shows.
        const auto* gradient = static_cast<const QLinearGradient*>(brush.gradient());
        if (gradient->stops().back().second.alpha() == 0) {
            const QPointF along = (gradient->finalStop() - gradient->start()) * scale_;
            const double lengthSquared = QPointF::dotProduct(along, along);
            // Coinciding stops would divide by zero; `towards` then stays null and the disc is
            // drawn without a cut.
            if (lengthSquared > 0) {
                disc.from = gradient->start() * scale_;
                // Dividing by the squared length makes the dot product with `towards` run from 0
                // at the start to 1 at the final stop. From (0, 0) to (10, 0) it is (0.1, 0), so x
                // = 5 gives 0.5.
                disc.towards = along / lengthSquared;
            }
        }
    }
    // The shape goes in before its disc, so that `discs_.size()` is still the index the disc is
    // about to take. Rings and lines keep the same order.
    shapes_.push_back({floorOf(disc.centre.y() - disc.outer), ceilOf(disc.centre.y() + disc.outer), Shape::Kind::disc,
                       discs_.size()});
    discs_.push_back(disc);
}

void GlobeCoverageFloor::fillCircles(std::span<const Circle> circles, const QBrush& brush) {
    for (const Circle& circle : circles) fillCircle(circle.centre, circle.radius, brush);
}

void GlobeCoverageFloor::fill(const QPainterPath& path, const QBrush& brush) {
    // The globe's fills are discs and the moon's crescent: their bounding disc.
    const QRectF box = path.boundingRect();
    // Half the longer side is the radius, so a box of 20 by 10 becomes a disc of radius 10.
    fillCircle(box.center(), std::max(box.width(), box.height()) / 2, brush);
}

void GlobeCoverageFloor::strokeCircle(QPointF centre, double radius, const QPen& pen) {
    const std::uint32_t colour = qPremultiply(colourOf(pen.brush()));
    if (qAlpha(colour) == 0) return;
    // Here `outer` is half the pen's width plus the half-pixel edge, measured from the circle's
    // line and not from its centre. A pen one pixel wide gives 1: full coverage on the line, half
    // at 0.5 away.
    const Ring ring{centre * scale_, radius * scale_, std::max(pen.widthF() * scale_ / 2, 0.5) + 0.5, colour};
    shapes_.push_back({floorOf(ring.centre.y() - ring.radius - ring.outer),
                       ceilOf(ring.centre.y() + ring.radius + ring.outer), Shape::Kind::ring, rings_.size()});
    rings_.push_back(ring);
}

void GlobeCoverageFloor::stroke(const QPainterPath& path, const QPen& pen) { addLine(path, pen, nullptr); }

void GlobeCoverageFloor::strokeTwice(const QPainterPath& path, const QPen& under, const QPen& over) {
    // `addLine` visits just the columns the lower stroke reaches, so a wider upper one would be
    // cut off at the lower one's edge. That case goes to the base class.
    if (over.widthF() > under.widthF()) {
        GlobeCanvas::strokeTwice(path, under, over);
        return;
    }
    addLine(path, under, &over);
}

void GlobeCoverageFloor::addLine(const QPainterPath& path, const QPen& under, const QPen* over) {
    std::vector<double> dashes;
    if (under.style() == Qt::CustomDashLine) {
        // Qt gives dash lengths in pen widths, so a dash of 2 with a pen of 1.5 at a scale of 2 is
        // 6 pixels long.
        for (const double dash : under.dashPattern()) dashes.push_back(dash * under.widthF() * scale_);
    }
    const SoftRaster::Ink above =
        over != nullptr ? SoftRaster::inkOf(over->widthF() * scale_, colourOf(over->brush())) : SoftRaster::Ink{};
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        std::vector<QPointF> points;
        for (const QPointF& point : polygon) points.push_back(point * scale_);
        // `pieces_` is shared by the lines and may move as it grows, so a line remembers where its
        // run starts and how long it is, not a pointer.
        const std::size_t first = pieces_.size();
        const std::uint32_t colour =
            SoftRaster::outline(points, under.widthF() * scale_, colourOf(under.brush()), dashes, scratch_, pieces_);
        if (colour == 0 || pieces_.size() == first) continue;
        // The rows of the whole run let `draw` skip the line in bands it doesn't touch, without
        // walking its pieces.
        int top = pieces_[first].top, bottom = pieces_[first].bottom;
        for (std::size_t i = first; i < pieces_.size(); ++i) {
            top = std::min(top, pieces_[i].top);
            bottom = std::max(bottom, pieces_[i].bottom);
        }
        shapes_.push_back({top, bottom, Shape::Kind::line, lines_.size()});
        lines_.push_back({first, pieces_.size() - first, colour, above.colour, above.half + 0.5});
    }
}

std::uint64_t GlobeCoverageFloor::draw(QImage& image) const {
    const int width = image.width(), height = image.height();
    // Taken once, before the threads start, because `bits` detaches an image whose data is shared.
    std::uint8_t* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto rowAt = [&](int y) { return reinterpret_cast<std::uint32_t*>(bits + y * stride); };
    // Rounded up so a short last band counts: 900 rows make 23 bands, the last of 20 rows.
    const int bands = (height + rowsPerBand - 1) / rowsPerBand;
    std::atomic<int> next{0};
    std::atomic<std::uint64_t> measured{0};

    const auto disc = [&](const Disc& d, int top, int bottom) {
        std::uint64_t pixels = 0;
        const __m128 cx = _mm_set1_ps(static_cast<float>(d.centre.x()));
        const __m128 outer = _mm_set1_ps(static_cast<float>(d.outer));
        const __m128i source = lanes(d.colour);
        const bool opaque = qAlpha(d.colour) == 255;
        for (int y = top; y <= bottom; ++y) {
            const double dy = y + 0.5 - d.centre.y();
            if (std::fabs(dy) >= d.outer) continue;
            const double reach = std::sqrt(d.outer * d.outer - dy * dy);
            // The first and last pixels whose centres lie within the chord. With the centre at 10,
            // `outer` 6.5 and `dy` 2.5, the reach is 6 and the columns are 4 to 15.
            int first = ceilOf(d.centre.x() - reach - 0.5), last = floorOf(d.centre.x() + reach - 0.5);
            if (!d.towards.isNull()) {
                // What is left of the gradient's 0 to 1 after this row's vertical share. Columns
                // where the horizontal share exceeds it are past the clear final stop, and the
                // sign of `towards.x()` tells which end of the run to trim.
                const double rest = 1 - (y + 0.5 - d.from.y()) * d.towards.y();
                if (d.towards.x() > 0) last = std::min(last, ceilOf(d.from.x() + rest / d.towards.x()));
                if (d.towards.x() < 0) first = std::max(first, floorOf(d.from.x() + rest / d.towards.x()));
                if (d.towards.x() == 0 && rest <= 0) continue;
            }
            const __m128 dySquared = _mm_set1_ps(static_cast<float>(dy * dy));
            std::uint32_t* row = rowAt(y);
            if (d.kept) {
                // Clamped here because `std::fill` writes straight into the row, without the
                // limits `acrossRow` applies.
                first = std::max(first, 0);
                last = std::min(last, width - 1);
                if (first > last) continue;
                pixels += static_cast<std::uint64_t>(last - first + 1);
                if (opaque) {
                    std::fill(row + first, row + last + 1, d.colour);
                } else {
                    acrossRow(first, last, width, [&](int x, __m128, __m128 lane) {
                        blendFour(row + x, _mm_and_ps(lane, _mm_set1_ps(1)), source);
                    });
                }
                continue;
            }
            pixels += acrossRow(first, last, width, [&](int x, __m128 px, __m128 lane) {
                const __m128 dx = _mm_sub_ps(px, cx);
                const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dySquared));
                blendFour(row + x, _mm_and_ps(lane, clampedFraction(_mm_sub_ps(outer, distance))), source);
            });
        }
        return pixels;
    };
    const auto ring = [&](const Ring& r, int top, int bottom) {
        std::uint64_t pixels = 0;
        const __m128 cx = _mm_set1_ps(static_cast<float>(r.centre.x()));
        const __m128 radius = _mm_set1_ps(static_cast<float>(r.radius));
        const __m128 outer = _mm_set1_ps(static_cast<float>(r.outer));
        const __m128i source = lanes(r.colour);
        const double out = r.radius + r.outer, hole = r.radius - r.outer;
        for (int y = top; y <= bottom; ++y) {
            const double dy = y + 0.5 - r.centre.y();
            if (std::fabs(dy) >= out) continue;
            const double reach = std::sqrt(out * out - dy * dy);
            // Half the width of the hole on this row, or -1 where the row misses it. A stroke
            // thicker than the radius makes `hole` negative, so it always takes the single run.
            const double inside = hole > std::fabs(dy) ? std::sqrt(hole * hole - dy * dy) : -1;
            const __m128 dySquared = _mm_set1_ps(static_cast<float>(dy * dy));
            std::uint32_t* row = rowAt(y);
            const auto measure = [&](int x, __m128 px, __m128 lane) {
                const __m128 dx = _mm_sub_ps(px, cx);
                const __m128 off = _mm_sub_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dySquared)), radius);
                const __m128 apart = _mm_max_ps(off, _mm_sub_ps(_mm_setzero_ps(), off));
                blendFour(row + x, _mm_and_ps(lane, clampedFraction(_mm_sub_ps(outer, apart))), source);
            };
            const double x = r.centre.x();
            if (inside < 0) {
                pixels += acrossRow(ceilOf(x - reach - 0.5), floorOf(x + reach - 0.5), width, measure);
            } else {
                // Two runs leave the hole unmeasured. For a centre at 20, a radius of 10 and
                // `outer` 1, the middle row takes columns 9 to 10 and 29 to 30. As `inside` is
                // above 0 here, the runs share no pixel.
                pixels += acrossRow(ceilOf(x - reach - 0.5), floorOf(x - inside - 0.5), width, measure);
                pixels += acrossRow(ceilOf(x + inside - 0.5), floorOf(x + reach - 0.5), width, measure);
            }
        }
        return pixels;
    };
    const auto line = [&](const Line& l, int bandTop, int bandBottom) {
        std::uint64_t pixels = 0;
        const __m128i source = lanes(l.colour), overSource = lanes(l.overColour);
        const __m128 overReach = _mm_set1_ps(static_cast<float>(l.overOuter));
        for (const SoftRaster::Piece& c : std::span(pieces_).subspan(l.first, l.count)) {
            const double outer = c.radius + 0.5;
            const double bx = c.a.x() + c.ux * c.length;
            const __m128 ax = _mm_set1_ps(static_cast<float>(c.a.x()));
            const __m128 ux = _mm_set1_ps(static_cast<float>(c.ux)), uy = _mm_set1_ps(static_cast<float>(c.uy));
            const __m128 end = _mm_set1_ps(static_cast<float>(c.length));
            const __m128 reach = _mm_set1_ps(static_cast<float>(outer));
            for (int y = std::max(c.top, bandTop); y <= std::min(c.bottom, bandBottom); ++y) {
                const double dy = y + 0.5 - c.a.y();
                double lo = std::min(c.a.x(), bx) - outer, hi = std::max(c.a.x(), bx) + outer;
                // Narrows the piece's bounding box to the slanted strip this row crosses. With a
                // direction of (0.6, 0.8), `dy` 4 and `outer` 1, the strip runs from 1.75 to 4.25
                // right of the start. A nearly level piece skips this, as dividing by `uy` would
                // blow up.
                if (std::fabs(c.uy) > 1e-6) {
                    const double x0 = c.a.x() + (c.ux * dy - outer) / c.uy;
                    const double x1 = c.a.x() + (c.ux * dy + outer) / c.uy;
                    lo = std::max(lo, std::min(x0, x1));
                    hi = std::min(hi, std::max(x0, x1));
                } else if (std::fabs(dy) >= outer) {
                    continue;
                }
                const __m128 rowY = _mm_set1_ps(static_cast<float>(dy));
                std::uint32_t* row = rowAt(y);
                pixels += acrossRow(ceilOf(lo - 0.5), floorOf(hi - 0.5), width, [&](int x, __m128 px, __m128 lane) {
                    const __m128 rx = _mm_sub_ps(px, ax);
                    const __m128 along = _mm_add_ps(_mm_mul_ps(rx, ux), _mm_mul_ps(rowY, uy));
                    // Holding the nearest point between the piece's ends makes the distance grow
                    // around them too, which gives round ends.
                    const __m128 t = _mm_min_ps(_mm_max_ps(along, _mm_setzero_ps()), end);
                    const __m128 ex = _mm_sub_ps(rx, _mm_mul_ps(ux, t));
                    const __m128 ey = _mm_sub_ps(rowY, _mm_mul_ps(uy, t));
                    const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
                    blendFour(row + x, _mm_and_ps(lane, clampedFraction(_mm_sub_ps(reach, distance))), source);
                    // The upper stroke reuses the distance just worked out and must blend second
                    // to lie on top.
                    if (l.overColour != 0) {
                        blendFour(row + x, _mm_and_ps(lane, clampedFraction(_mm_sub_ps(overReach, distance))),
                                  overSource);
                    }
                });
            }
        }
        return pixels;
    };

    const auto work = [&] {
        std::uint64_t pixels = 0;
        // The atomic counter hands each band to one thread. Within a band the shapes run in
        // recorded order, so overlaps blend as they were drawn, whichever thread takes it.
        for (int band = next++; band < bands; band = next++) {
            const int bandTop = band * rowsPerBand, bandBottom = std::min(height, bandTop + rowsPerBand) - 1;
            for (const Shape& shape : shapes_) {
                const int top = std::max(shape.top, bandTop), bottom = std::min(shape.bottom, bandBottom);
                if (top > bottom) continue;
                switch (shape.kind) {
                    case Shape::Kind::disc: pixels += disc(discs_[shape.index], top, bottom); break;
                    case Shape::Kind::ring: pixels += ring(rings_[shape.index], top, bottom); break;
                    case Shape::Kind::line: pixels += line(lines_[shape.index], top, bottom); break;
                }
            }
        }
        // Added once per thread, so the inner loops don't contend for the atomic. Pixels under
        // several shapes count once for each.
        measured += pixels;
    };
    std::thread helper(work);
    work();
    // The helper uses this call's locals by reference and adds its share to `measured`, so it must
    // finish before the total is read and the locals go.
    helper.join();
    return measured;
}

}  // namespace sentora
