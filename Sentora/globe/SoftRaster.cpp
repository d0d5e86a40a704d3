#include "globe/SoftRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "globe/PixelLanes.h"

namespace sentora {
namespace {

constexpr auto byteMul = SoftRaster::byteMul;
#if defined(__SSE2__)
using pixelLanes::alphas;
using pixelLanes::times;
#endif

// Source over: `source` premultiplied, seen through `coverage` (0 to 255).
inline void blend(std::uint32_t& destination, std::uint32_t source, std::uint32_t coverage) {
    const std::uint32_t s = coverage >= 255 ? source : byteMul(source, coverage);
    destination = s + byteMul(destination, 255 - (s >> 24));
}

inline std::uint32_t toCoverage(double fraction) {
    return static_cast<std::uint32_t>(std::clamp(fraction, 0.0, 1.0) * 255 + 0.5);
}

// The colour at `opacity` of its own alpha, premultiplied.
inline std::uint32_t premultiplied(QRgb colour, double opacity = 1) {
    const int alpha = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * qAlpha(colour)));
    return qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
}

// Shapes thinner than a pixel are drawn a pixel thick at a matching fraction of their colour:
// their coverage is what counts at that size.
struct Thickness {
    double half;     // at least half a pixel
    double opacity;  // the part of the colour that shows
};
Thickness discThickness(double radius) {
    if (radius >= 0.5) return {radius, 1};
    const double scale = std::max(radius, 0.0) / 0.5;
    return {0.5, scale * scale};
}
Thickness lineThickness(double halfWidth) {
    if (halfWidth >= 0.5) return {halfWidth, 1};
    return {0.5, std::max(halfWidth, 0.0) / 0.5};
}

// The columns whose pixel centres lie in [lo, hi], inside the clip.
struct Columns {
    int first;
    int last;
};
// Whole parts without the library's rounding, for positions well inside an int.
inline int floorOf(double v) {
    const int i = static_cast<int>(v);
    return i - (v < i);
}
inline int ceilOf(double v) {
    const int i = static_cast<int>(v);
    return i + (v > i);
}
inline Columns columns(double lo, double hi, const QRect& clip) {
    // Far off the image the clip decides, and the conversions stay in range.
    lo = std::max(lo, clip.left() - 1.0);
    hi = std::min(hi, clip.right() + 2.0);
    return {std::max(clip.left(), ceilOf(lo - 0.5)), std::min(clip.right(), floorOf(hi - 0.5))};
}

// `colour` (premultiplied) over `count` pixels.
void blendSpan(std::uint32_t* pixels, int count, std::uint32_t colour) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i above = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i seen = _mm_set1_epi16(static_cast<short>(255 - (colour >> 24)));
    const auto below = [&](__m128i value) { return _mm_add_epi16(above, times(value, seen)); };
    for (; x + 4 <= count; x += 4) {
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i out =
            _mm_packus_epi16(below(_mm_unpacklo_epi8(under, zero)), below(_mm_unpackhi_epi8(under, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), out);
    }
#endif
    for (; x < count; ++x) blend(pixels[x], colour, 255);
}

// Draws a disc row by row: `shade(x, y)` gives the premultiplied colour of a pixel, and only the
// pixels near the rim measure their distance from the centre. `inked(y)` narrows a row to the
// columns whose shade may be other than none. A disc of one colour gives it as `solid`.
int blendRow(std::uint32_t* pixels, std::uint8_t* coverage, std::uint32_t colour, std::uint8_t* overCoverage,
             std::uint32_t overColour, int count);
void blendPixels(std::uint32_t* pixels, const std::uint32_t* source, int count, std::uint32_t opacity);

template <class Rows, class Shade, class Inked, class Solid = std::nullptr_t>
std::uint64_t fillDiscWith(Rows rows, const QRect& clip, QPointF centre, double radius, Shade shade, Inked inked,
                           Solid solid = nullptr) {
    std::uint64_t pixels = 0;
    const Thickness thickness = discThickness(radius);
    const double r = thickness.half;
    const std::uint32_t scale = toCoverage(thickness.opacity);
    const double outer = r + 0.5;
    const double inner = r - 0.5;
    const int top = std::max(clip.top(), static_cast<int>(std::floor(centre.y() - outer)));
    const int bottom = std::min(clip.bottom(), static_cast<int>(std::ceil(centre.y() + outer)));
    for (int y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - centre.y();
        if (std::fabs(dy) >= outer) continue;
        const double reach = std::sqrt(outer * outer - dy * dy);
        Columns span = columns(centre.x() - reach, centre.x() + reach, clip);
        const Columns ink = inked(y);
        span = {std::max(span.first, ink.first), std::min(span.last, ink.last)};
        Columns full{1, 0};
        if (inner > std::fabs(dy)) {
            const double within = std::sqrt(inner * inner - dy * dy);
            full = columns(centre.x() - within, centre.x() + within, clip);
        }
        std::uint32_t* row = rows(y);
        pixels += static_cast<std::uint64_t>(std::max(span.last - span.first + 1, 0));
        // Inside the rim every pixel takes the disc's own coverage: the whole stretch at once, in
        // one colour or a stretch of shades at a time.
        const Columns inside{std::max(full.first, span.first), std::min(full.last, span.last)};
        if (inside.first <= inside.last) {
            if constexpr (!std::is_same_v<Solid, std::nullptr_t>) {
                blendSpan(row + inside.first, inside.last - inside.first + 1,
                          scale >= 255 ? solid : byteMul(solid, scale));
            } else {
                constexpr int stretch = 64;
                std::uint32_t shades[stretch];
                for (int from = inside.first; from <= inside.last; from += stretch) {
                    const int count = std::min(stretch, inside.last - from + 1);
                    for (int k = 0; k < count; ++k) shades[k] = shade(from + k, y);
                    blendPixels(row + from, shades, count, scale);
                }
            }
        }
        for (int x = span.first; x <= span.last; ++x) {
            std::uint32_t coverage = scale;
            if (x == inside.first && inside.first <= inside.last) x = inside.last + 1;
            if (x > span.last) break;
            if (x < full.first || x > full.last) {
                const double d = std::sqrt((x + 0.5 - centre.x()) * (x + 0.5 - centre.x()) + dy * dy);
                coverage = byteMul(toCoverage(r + 0.5 - d), scale) & 0xff;
                if (coverage == 0) continue;
            }
            const std::uint32_t colour = shade(x, y);
            if (colour != 0) blend(row[x], colour, coverage);
        }
    }
    return pixels;
}

// Discs up to this radius (pixels) are measured pixel by pixel over their whole box: at the size
// of a land dot a row's rim is nearly all of it.
constexpr double smallDisc = 3.5;

// A small disc of `source` (premultiplied): every pixel of its box measured as fillDiscWith
// measures the pixels of its rim, which inside the rim gives the whole colour too. Gives the
// pixels blended.
template <class Rows>
std::uint64_t fillSmallDisc(Rows rows, const QRect& clip, QPointF centre, double radius, std::uint32_t source) {
    std::uint64_t pixels = 0;
    const Thickness thickness = discThickness(radius);
    const std::uint32_t scale = toCoverage(thickness.opacity);
    const double outer = thickness.half + 0.5;
    const int top = std::max(clip.top(), static_cast<int>(std::floor(centre.y() - outer)));
    const int bottom = std::min(clip.bottom(), static_cast<int>(std::ceil(centre.y() + outer)));
    const Columns box = columns(centre.x() - outer, centre.x() + outer, clip);
    if (box.first > box.last) return 0;
    for (int y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - centre.y();
        if (std::fabs(dy) >= outer) continue;
        const double dySquared = dy * dy;
        std::uint32_t* row = rows(y);
        std::uint32_t covered[2];
        std::uint8_t coverage[16];  // a box no more than 2 × 4 pixels wide
        for (int x = box.first; x <= box.last; x += 2) {
#if defined(__SSE2__)
            // Two pixels at once, in doubles as the rim's own measure: the same figures.
            const __m128d dx = _mm_sub_pd(_mm_add_pd(_mm_set_pd(x + 1, x), _mm_set1_pd(0.5)), _mm_set1_pd(centre.x()));
            const __m128d d = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_set1_pd(dySquared)));
            const __m128d fraction =
                _mm_min_pd(_mm_max_pd(_mm_sub_pd(_mm_set1_pd(outer), d), _mm_setzero_pd()), _mm_set1_pd(1));
            const __m128i bytes =
                _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(fraction, _mm_set1_pd(255)), _mm_set1_pd(0.5)));
            covered[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
            covered[1] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 4)));
#else
            for (int k = 0; k < 2; ++k) {
                const double dx = x + k + 0.5 - centre.x();
                covered[k] = toCoverage(outer - std::sqrt(dx * dx + dySquared));
            }
#endif
            for (int k = 0; k < 2; ++k) {
                coverage[x + k - box.first] = static_cast<std::uint8_t>(byteMul(covered[k], scale) & 0xff);
            }
        }
        pixels += static_cast<std::uint64_t>(
            blendRow(row + box.first, coverage, source, nullptr, 0, box.last - box.first + 1));
    }
    return pixels;
}

// `colour` (premultiplied) over `count` pixels, each seen through its byte of `coverage`, then
// `overColour` through `overCoverage` when there is one; both coverages are left zero. Gives the
// pixels blended: groups of four with no coverage are passed by.
int blendRow(std::uint32_t* pixels, std::uint8_t* coverage, std::uint32_t colour, std::uint8_t* overCoverage,
             std::uint32_t overColour, int count) {
    int x = 0;
    int blended = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    struct Layer {
        __m128i source;     // the colour in 16-bit lanes, twice
        __m128i seenWhole;  // what shows through it where it covers wholly
    };
    const auto layerOf = [&](std::uint32_t c) {
        return Layer{_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero),
                     _mm_set1_epi16(static_cast<short>(255 - (c >> 24)))};
    };
    const Layer under = layerOf(colour), over = layerOf(overColour);
    // Four pixels, two to a register, under a layer seen through four bytes of coverage.
    const auto apply = [&](__m128i& pixels01, __m128i& pixels23, std::uint32_t four, const Layer& layer) {
        if (four == 0xffffffff) {
            // Wholly covered, as inside a wide line: the colour itself, as a coverage of 255 gives it.
            pixels01 = _mm_add_epi16(layer.source, times(pixels01, layer.seenWhole));
            pixels23 = _mm_add_epi16(layer.source, times(pixels23, layer.seenWhole));
            return;
        }
        const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
        const __m128i pairs = _mm_unpacklo_epi16(bytes, bytes);
        const __m128i shown01 = times(layer.source, _mm_unpacklo_epi32(pairs, pairs));
        const __m128i shown23 = times(layer.source, _mm_unpackhi_epi32(pairs, pairs));
        pixels01 = _mm_add_epi16(shown01, times(pixels01, _mm_sub_epi16(full, alphas(shown01))));
        pixels23 = _mm_add_epi16(shown23, times(pixels23, _mm_sub_epi16(full, alphas(shown23))));
    };
    constexpr std::uint32_t none = 0;
    for (; x + 4 <= count; x += 4) {
        std::uint32_t four = 0, fourOver = 0;
        std::memcpy(&four, coverage + x, sizeof four);
        if (overCoverage != nullptr) std::memcpy(&fourOver, overCoverage + x, sizeof fourOver);
        if ((four | fourOver) == 0) continue;
        const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        __m128i pixels01 = _mm_unpacklo_epi8(below, zero), pixels23 = _mm_unpackhi_epi8(below, zero);
        if (four != 0) {
            apply(pixels01, pixels23, four, under);
            std::memcpy(coverage + x, &none, sizeof none);
            blended += 4;
        }
        if (fourOver != 0) {
            apply(pixels01, pixels23, fourOver, over);
            std::memcpy(overCoverage + x, &none, sizeof none);
            blended += 4;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), _mm_packus_epi16(pixels01, pixels23));
    }
#endif
    for (; x < count; ++x) {
        if (coverage[x] != 0) {
            blend(pixels[x], colour, std::exchange(coverage[x], 0));
            ++blended;
        }
        if (overCoverage != nullptr && overCoverage[x] != 0) {
            blend(pixels[x], overColour, std::exchange(overCoverage[x], 0));
            ++blended;
        }
    }
    return blended;
}

// `source` (premultiplied pixels, each seen through `opacity` of 255) over `count` pixels.
void blendPixels(std::uint32_t* pixels, const std::uint32_t* source, int count, std::uint32_t opacity) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i seen = _mm_set1_epi16(static_cast<short>(opacity));
    for (; x + 4 <= count; x += 4) {
        const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        __m128i above01 = _mm_unpacklo_epi8(above, zero);
        __m128i above23 = _mm_unpackhi_epi8(above, zero);
        if (opacity < 255) {
            above01 = times(above01, seen);
            above23 = times(above23, seen);
        }
        const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i out01 =
            _mm_add_epi16(above01, times(_mm_unpacklo_epi8(below, zero), _mm_sub_epi16(full, alphas(above01))));
        const __m128i out23 =
            _mm_add_epi16(above23, times(_mm_unpackhi_epi8(below, zero), _mm_sub_epi16(full, alphas(above23))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), _mm_packus_epi16(out01, out23));
    }
#endif
    for (; x < count; ++x) {
        if (source[x] != 0) blend(pixels[x], source[x], opacity);
    }
}

// Raises each byte of `coverage` to what a segment with round ends gives its pixel. The first
// pixel's centre lies at (`x`, `y`) from the segment's start; (`ux`, `uy`) is the segment's
// direction and `length` its length; `outer` is its half width and half a pixel. With `Over`, the
// bytes of `overCoverage` take what a narrower segment along the same line gives, `overOuter`
// (at most `outer`) its half width and half a pixel, from the same distances.
template <bool Over>
void coverCapsuleRow(std::uint8_t* coverage, std::uint8_t* overCoverage, int count, double x, double y, double ux,
                     double uy, double length, double outer, double overOuter) {
    int k = 0;
#if defined(__SSE2__)
    const auto raise = [](std::uint8_t* bytes, __m128 fraction) {
        const __m128i bytes32 = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(fraction, _mm_set1_ps(255)), _mm_set1_ps(0.5f)));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes32, bytes32), _mm_setzero_si128());
        std::uint32_t four = 0;
        std::memcpy(&four, bytes, sizeof four);
        const auto raised = static_cast<std::uint32_t>(
            _mm_cvtsi128_si32(_mm_max_epu8(packed, _mm_cvtsi32_si128(static_cast<int>(four)))));
        std::memcpy(bytes, &raised, sizeof raised);
    };
    const __m128 overReach = _mm_set1_ps(static_cast<float>(overOuter));
    const __m128 steps = _mm_set_ps(3, 2, 1, 0);
    const __m128 dirX = _mm_set1_ps(static_cast<float>(ux)), dirY = _mm_set1_ps(static_cast<float>(uy));
    const __m128 rowY = _mm_set1_ps(static_cast<float>(y));
    const __m128 end = _mm_set1_ps(static_cast<float>(length));
    const __m128 reach = _mm_set1_ps(static_cast<float>(outer));
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1);
    for (; k + 4 <= count; k += 4) {
        const __m128 px = _mm_add_ps(_mm_set1_ps(static_cast<float>(x + k)), steps);
        const __m128 along = _mm_add_ps(_mm_mul_ps(px, dirX), _mm_mul_ps(rowY, dirY));
        const __m128 t = _mm_min_ps(_mm_max_ps(along, zero), end);
        const __m128 ex = _mm_sub_ps(px, _mm_mul_ps(dirX, t));
        const __m128 ey = _mm_sub_ps(rowY, _mm_mul_ps(dirY, t));
        const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
        raise(coverage + k, _mm_min_ps(_mm_max_ps(_mm_sub_ps(reach, distance), zero), one));
        if constexpr (Over) raise(overCoverage + k, _mm_min_ps(_mm_max_ps(_mm_sub_ps(overReach, distance), zero), one));
    }
#endif
    const auto raiseByte = [](std::uint8_t& byte, double fraction) {
        if (fraction <= 0) return;
        const auto raised = static_cast<std::uint8_t>(fraction >= 1 ? 255 : fraction * 255 + 0.5);
        if (raised > byte) byte = raised;
    };
    for (; k < count; ++k) {
        const double px = x + k;
        const double t = std::clamp(px * ux + y * uy, 0.0, length);
        const double ex = px - ux * t, ey = y - uy * t;
        const double distance = std::sqrt(ex * ex + ey * ey);
        raiseByte(coverage[k], outer - distance);
        if constexpr (Over) raiseByte(overCoverage[k], overOuter - distance);
    }
}

}  // namespace

// Along a row of pixels, the distance from a piece's body changes linearly, so only the ends
// need a square root.
SoftRaster::Piece::Piece(QPointF from, QPointF to, double halfWidth) : a(from), radius(halfWidth) {
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    length = std::sqrt(dx * dx + dy * dy);
    if (length > 1e-9) {
        ux = dx / length;
        uy = dy / length;
    }
    const double outer = radius + 0.5;
    // Far off the image the clip decides; the rows stay well inside an int.
    constexpr double limit = 1 << 29;
    top = static_cast<int>(std::floor(std::clamp(std::min(from.y(), to.y()) - outer, -limit, limit)));
    bottom = static_cast<int>(std::ceil(std::clamp(std::max(from.y(), to.y()) + outer, -limit, limit)));
}

void SoftRaster::Piece::joinNext() {
    joined = true;
    // Without its round end the piece stops at the line across its end, `outer` times the
    // direction's run either way of it.
    const double outer = radius + 0.5;
    const double endY = a.y() + uy * length, across = outer * std::fabs(ux);
    constexpr double limit = 1 << 29;
    top = static_cast<int>(std::floor(std::clamp(std::min(a.y() - outer, endY - across), -limit, limit)));
    bottom = static_cast<int>(std::ceil(std::clamp(std::max(a.y() + outer, endY + across), -limit, limit)));
}

SoftRaster::SoftRaster(QImage& image, QRect clip, Scratch& scratch)
    : bits_(image.bits()),
      bytesPerLine_(image.bytesPerLine()),
      width_(static_cast<std::size_t>(image.width())),
      clip_(clip.intersected(image.rect())),
      scratch_(scratch) {
    const auto pixels = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
    if (scratch_.coverage.size() != pixels || scratch_.overCoverage.size() != pixels ||
        scratch_.rowStart.size() != static_cast<std::size_t>(image.height())) {
        scratch_.coverage.assign(pixels, 0);
        scratch_.overCoverage.assign(pixels, 0);
        scratch_.rowStart.assign(static_cast<std::size_t>(image.height()), INT_MAX);
        scratch_.rowEnd.assign(static_cast<std::size_t>(image.height()), INT_MIN);
    }
}

SoftRaster::SoftRaster(const SoftRaster& whole, QRect part)
    : bits_(whole.bits_),
      bytesPerLine_(whole.bytesPerLine_),
      width_(whole.width_),
      clip_(whole.clip_.intersected(part)),
      scratch_(whole.scratch_) {}

SoftRaster SoftRaster::within(QRect part) const { return SoftRaster(*this, part); }

SoftRaster::Sprite::Sprite(QImage pixels, QPoint at) : pixels_(std::move(pixels)), at_(at) {
    std::vector<Run> runs;
    for (int y = 0; y < pixels_.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels_.constScanLine(y));
        int x = 0;
        while (x < pixels_.width()) {
            if ((row[x] >> 24) == 0) {
                ++x;
                continue;
            }
            Run run{y, x, x, true};
            while (x < pixels_.width() && (row[x] >> 24) != 0) {
                run.opaque = run.opaque && (row[x] >> 24) == 255;
                run.last = x++;
            }
            runs.push_back(run);
        }
    }
    runs_ = std::make_shared<const std::vector<Run>>(std::move(runs));
}

void SoftRaster::drawSprite(const Sprite& sprite, double opacity) {
    const std::uint32_t seen = toCoverage(opacity);
    if (seen == 0 || !sprite.runs_) return;
    // The runs go down the rows: those above the clip are skipped at once.
    const auto& runs = *sprite.runs_;
    const auto below = std::lower_bound(runs.begin(), runs.end(), clip_.top() - sprite.at_.y(),
                                        [](const Sprite::Run& run, int y) { return run.y < y; });
    for (auto run = below; run != runs.end(); ++run) {
        const int y = sprite.at_.y() + run->y;
        if (y > clip_.bottom()) break;
        const int first = std::max(sprite.at_.x() + run->first, clip_.left());
        const int last = std::min(sprite.at_.x() + run->last, clip_.right());
        if (first > last) continue;
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(sprite.pixels_.constScanLine(run->y)) + (first - sprite.at_.x());
        std::uint32_t* target = row(y) + first;
        const auto count = last - first + 1;
        blended_ += static_cast<std::uint64_t>(count);
        if (run->opaque && seen == 255) {
            std::memcpy(target, source, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        } else {
            blendPixels(target, source, count, seen);
        }
    }
}

bool SoftRaster::canDrawOn(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied && !image.isNull();
}

void SoftRaster::fillDisc(QPointF centre, double radius, QRgb colour) {
    const std::uint32_t source = premultiplied(colour);
    if (source == 0) return;
    if (radius <= smallDisc) {
        blended_ += fillSmallDisc([this](int y) { return row(y); }, clip_, centre, radius, source);
        return;
    }
    blended_ +=
        fillDiscWith([this](int y) { return row(y); }, clip_, centre, radius, [source](int, int) { return source; },
                     [](int) {
                         return Columns{INT_MIN, INT_MAX};
                     },
                     source);
}

void SoftRaster::fillDisc(QPointF centre, double radius, QRgb colour, const Ramp& ramp) {
    const QPointF along = ramp.to - ramp.from;
    const double lengthSquared = along.x() * along.x() + along.y() * along.y();
    if (lengthSquared < 1e-12) {
        const auto alpha = static_cast<int>(std::lround(std::clamp(ramp.opacityTo, 0.0, 1.0) * qAlpha(colour)));
        fillDisc(centre, radius, qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
        return;
    }
    // The ramp's opacities as a table of the colour: a pixel looks its colour up by position.
    std::uint32_t shades[256];
    for (int i = 0; i < 256; ++i) {
        shades[i] = premultiplied(colour, ramp.opacityFrom + (ramp.opacityTo - ramp.opacityFrom) * i / 255.0);
    }
    const auto shadeAt = [&](double t) { return shades[static_cast<int>(std::clamp(t, 0.0, 1.0) * 255 + 0.5)]; };
    if (ramp.radial) {
        const double perDistance = 1 / std::sqrt(lengthSquared);
        blended_ += fillDiscWith([this](int y) { return row(y); }, clip_, centre, radius,
                                 [&](int x, int y) {
                                     const double dx = x + 0.5 - ramp.from.x(), dy = y + 0.5 - ramp.from.y();
                                     return shadeAt(std::sqrt(dx * dx + dy * dy) * perDistance);
                                 },
                                 [](int) {
                                     return Columns{INT_MIN, INT_MAX};
                                 });
        return;
    }
    const double kx = along.x() / lengthSquared, ky = along.y() / lengthSquared;
    // Where the ramp has faded to nothing (the night side's day half) no pixel needs a look: the
    // row ends where the ramp's last shade begins, give or take a pixel for the rounding.
    const double lastShade = 254.5 / 255;
    const bool fadesOut = shades[255] == 0 && std::fabs(kx) > 1e-12;
    const auto inked = [&](int y) {
        if (!fadesOut) return Columns{INT_MIN, INT_MAX};
        const double end = ramp.from.x() - 0.5 + (lastShade - (y + 0.5 - ramp.from.y()) * ky) / kx;
        const double bounded = std::clamp(end, clip_.left() - 2.0, clip_.right() + 2.0);
        return kx > 0 ? Columns{INT_MIN, static_cast<int>(std::ceil(bounded)) + 1}
                      : Columns{static_cast<int>(std::floor(bounded)) - 1, INT_MAX};
    };
    blended_ += fillDiscWith(
        [this](int y) { return row(y); }, clip_, centre, radius,
        [&](int x, int y) { return shadeAt((x + 0.5 - ramp.from.x()) * kx + (y + 0.5 - ramp.from.y()) * ky); }, inked);
}

void SoftRaster::strokeCircle(QPointF centre, double radius, double width, QRgb colour) {
    const Thickness thickness = lineThickness(width / 2);
    const std::uint32_t source = premultiplied(colour, thickness.opacity);
    if (source == 0) return;
    const double half = thickness.half;
    const double outer = radius + half + 0.5;
    const double hole = radius - half - 0.5;
    const int top = std::max(clip_.top(), static_cast<int>(std::floor(centre.y() - outer)));
    const int bottom = std::min(clip_.bottom(), static_cast<int>(std::ceil(centre.y() + outer)));
    for (int y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - centre.y();
        if (std::fabs(dy) >= outer) continue;
        const double reach = std::sqrt(outer * outer - dy * dy);
        const double inside = hole > std::fabs(dy) ? std::sqrt(hole * hole - dy * dy) : -1;
        std::uint32_t* line = row(y);
        const auto draw = [&](Columns span) {
            blended_ += static_cast<std::uint64_t>(std::max(span.last - span.first + 1, 0));
            for (int x = span.first; x <= span.last; ++x) {
                const double d = std::sqrt((x + 0.5 - centre.x()) * (x + 0.5 - centre.x()) + dy * dy);
                const std::uint32_t coverage = toCoverage(half + 0.5 - std::fabs(d - radius));
                if (coverage != 0) blend(line[x], source, coverage);
            }
        };
        if (inside < 0) {
            draw(columns(centre.x() - reach, centre.x() + reach, clip_));
        } else {
            draw(columns(centre.x() - reach, centre.x() - inside, clip_));
            draw(columns(centre.x() + inside, centre.x() + reach, clip_));
        }
    }
}

std::span<const QPointF> SoftRaster::simplified(std::span<const QPointF> points, Scratch& scratch) {
    constexpr double tolerance = 0.2;
    auto& kept = scratch.points;
    kept.clear();
    if (points.size() <= 2) {
        kept.assign(points.begin(), points.end());
        return kept;
    }
    auto& keep = scratch.keep;
    keep.assign(points.size(), 0);
    keep.front() = keep.back() = 1;
    auto& pending = scratch.pending;
    pending.clear();
    pending.emplace_back(0, points.size() - 1);
    while (!pending.empty()) {
        const auto [first, last] = pending.back();
        pending.pop_back();
        const QPointF a = points[first], b = points[last];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double lengthSquared = dx * dx + dy * dy;
        double farthest = -1;
        std::size_t at = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double px = points[i].x() - a.x(), py = points[i].y() - a.y();
            // Distance from the chord, or from its start when the chord has no length; a point
            // beyond either end counts by its distance from that end.
            double d = 0;
            const double t = lengthSquared > 1e-12 ? (px * dx + py * dy) / lengthSquared : 0;
            if (t <= 0 || lengthSquared <= 1e-12) {
                d = px * px + py * py;
            } else if (t >= 1) {
                const double qx = points[i].x() - b.x(), qy = points[i].y() - b.y();
                d = qx * qx + qy * qy;
            } else {
                const double cross = px * dy - py * dx;
                d = cross * cross / lengthSquared;
            }
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (farthest > tolerance * tolerance) {
            keep[at] = 1;
            pending.emplace_back(first, at);
            pending.emplace_back(at, last);
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (keep[i]) kept.push_back(points[i]);
    }
    return kept;
}

void SoftRaster::strokePolyline(std::span<const QPointF> line, double width, QRgb colour,
                                std::span<const double> dashes) {
    std::vector<Piece> pieces;
    const std::uint32_t source = outline(line, width, colour, dashes, scratch_, pieces);
    if (source != 0) fillPieces(pieces, source);
}

std::uint32_t SoftRaster::outline(std::span<const QPointF> line, double width, QRgb colour,
                                  std::span<const double> dashes, Scratch& scratch, std::vector<Piece>& pieces) {
    const Ink ink = inkOf(width, colour);
    if (ink.colour == 0 || line.empty()) return 0;
    const std::span<const QPointF> points = simplified(line, scratch);
    double period = 0;
    for (const double dash : dashes) period += std::max(dash, 0.0);
    // Dashes finer than a pixel would read as a fainter solid line; they are drawn solid.
    const bool dashed = !dashes.empty() && period >= 1;
    if (points.size() == 1) {
        // A lone point with round ends is a dot.
        pieces.emplace_back(points[0], points[0], ink.half);
    }
    // Where the dash pattern stands: which entry, and how much of it is left.
    std::size_t dash = 0;
    double left = dashed ? std::max(dashes[0], 0.0) : INFINITY;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF from = points[i - 1], to = points[i];
        if (!dashed) {
            if (i > 1) pieces.back().joinNext();
            pieces.emplace_back(from, to, ink.half);
            continue;
        }
        const double length =
            std::sqrt((to.x() - from.x()) * (to.x() - from.x()) + (to.y() - from.y()) * (to.y() - from.y()));
        double done = 0;
        while (done < length) {
            const double step = std::min(left, length - done);
            if (dash % 2 == 0 && step > 0) {
                pieces.emplace_back(from + (to - from) * (done / length), from + (to - from) * ((done + step) / length),
                                    ink.half);
            }
            done += step;
            left -= step;
            if (left <= 1e-9) {
                dash = (dash + 1) % dashes.size();
                left = std::max(dashes[dash], 0.0);
            }
        }
    }
    return ink.colour;
}

SoftRaster::Ink SoftRaster::inkOf(double width, QRgb colour) {
    const Thickness thickness = lineThickness(width / 2);
    return {premultiplied(colour, thickness.opacity), thickness.half};
}

void SoftRaster::fillPieces(std::span<const Piece> pieces, std::uint32_t premultipliedColour, const Ink& over) {
    const bool twice = over.colour != 0;
    for (const Piece& piece : pieces) {
        if (piece.bottom < clip_.top() || piece.top > clip_.bottom()) continue;
        if (twice) {
            addPiece<true>(piece, std::min(over.half, piece.radius) + 0.5);
        } else {
            addPiece<false>(piece, 0);
        }
    }
    blendCoverage(premultipliedColour, over.colour);
}

template <bool Over>
void SoftRaster::addPiece(const Piece& c, double overOuter) {
    const QPointF a = c.a, b(c.a.x() + c.ux * c.length, c.a.y() + c.uy * c.length);
    const double outer = c.radius + 0.5;
    const int top = std::max(clip_.top(), c.top);
    const int bottom = std::min(clip_.bottom(), c.bottom);
    if (top > bottom) return;
    const double left = std::min(a.x(), b.x()) - outer, right = std::max(a.x(), b.x()) + outer;
    const bool steep = std::fabs(c.uy) > 1e-6, wide = std::fabs(c.ux) > 1e-6;
    const double perUy = steep ? 1 / c.uy : 0, perUx = wide ? 1 / c.ux : 0;
    const std::size_t stride = width_;
    for (int y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - a.y();
        // A stretch of the row that holds every pixel the capsule reaches: within its box, its
        // band |across| ≤ outer, and along its length give or take `outer`. The kernel then
        // measures each pixel.
        double lo = left, hi = right;
        if (steep) {
            const double x0 = a.x() + (c.ux * dy - outer) * perUy, x1 = a.x() + (c.ux * dy + outer) * perUy;
            lo = std::max(lo, std::min(x0, x1));
            hi = std::min(hi, std::max(x0, x1));
        } else if (std::fabs(dy) >= outer) {
            continue;
        }
        if (wide) {
            const double beyond = c.joined ? 0 : outer;
            const double t0 = a.x() + (-outer - c.uy * dy) * perUx,
                         t1 = a.x() + (c.length + beyond - c.uy * dy) * perUx;
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
        }
        Columns span = columns(lo, hi, clip_);
        if (span.first > span.last) continue;
        // Whole groups of four for the kernel: a thin line crosses a row in a few pixels, and the
        // pixels added are measured like the rest.
        const int padded = (span.last - span.first + 4) & ~3;
        span.last = std::min(span.first + padded - 1, clip_.right());
        span.first = std::max(clip_.left(), span.last - padded + 1);
        const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(span.first);
        coverCapsuleRow<Over>(scratch_.coverage.data() + at, Over ? scratch_.overCoverage.data() + at : nullptr,
                              span.last - span.first + 1, span.first + 0.5 - a.x(), dy, c.ux, c.uy, c.length, outer,
                              overOuter);
        auto& start = scratch_.rowStart[static_cast<std::size_t>(y)];
        auto& end = scratch_.rowEnd[static_cast<std::size_t>(y)];
        start = std::min(start, span.first);
        end = std::max(end, span.last);
    }
    if (touchedBottom_ < touchedTop_) {
        touchedTop_ = top;
        touchedBottom_ = bottom;
    } else {
        touchedTop_ = std::min(touchedTop_, top);
        touchedBottom_ = std::max(touchedBottom_, bottom);
    }
}

void SoftRaster::blendCoverage(std::uint32_t premultipliedColour, std::uint32_t overColour) {
    const std::size_t stride = width_;
    for (int y = touchedTop_; y <= touchedBottom_; ++y) {
        auto& start = scratch_.rowStart[static_cast<std::size_t>(y)];
        auto& end = scratch_.rowEnd[static_cast<std::size_t>(y)];
        if (start > end) continue;
        const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(start);
        blended_ += static_cast<std::uint64_t>(
            blendRow(row(y) + start, scratch_.coverage.data() + at, premultipliedColour,
                     overColour != 0 ? scratch_.overCoverage.data() + at : nullptr, overColour, end - start + 1));
        start = INT_MAX;
        end = INT_MIN;
    }
    touchedTop_ = 0;
    touchedBottom_ = -1;
}

}  // namespace sentora
