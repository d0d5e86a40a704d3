#include "kit/Blur.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace sentora::Blur {
namespace {

// A box of `half` pixels either side and how its sums are divided by its width: through a table
// of every quotient for a pixel's four channels (a division per channel and pixel is most of a
// pass's time otherwise), by a multiplication for one channel, which the compiler can then do for
// many pixels at once. The half a step added before truncating keeps the float quotient exact
// for any box narrower than some thousand pixels.
struct Box {
    int half = 0;
    std::vector<std::uint8_t> quotient;
    float inverse = 0;

    explicit Box(int halfWidth)
        : half(halfWidth), quotient(static_cast<std::size_t>(255 * width() + 1)), inverse(1.0F / width()) {
        // Each quotient for a box's width of sums in a row, without a division each.
        for (int level = 0; level < 255; ++level) {
            std::fill_n(quotient.begin() + level * width(), width(), static_cast<std::uint8_t>(level));
        }
        quotient.back() = 255;
    }
    int width() const { return 2 * half + 1; }
};

// A rectangle of pixels, row after row, `stride` pixels apart: an image's, or a plane's.
template <class Pixel>
struct Raster {
    Pixel* first = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    Pixel* row(int y) const { return first + y * stride; }
    // The part of it inside `rect`, which lies within it.
    Raster part(const QRect& rect) const {
        return {row(rect.top()) + rect.left(), rect.width(), rect.height(), stride};
    }
};

Raster<QRgb> rasterOf(QImage& image) {
    return {reinterpret_cast<QRgb*>(image.bits()), image.width(), image.height(),
            image.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(QRgb))};
}

// A pixel's four channels, each in a 32-bit lane of its own (blue and green in `low`, red and
// alpha in `high`): a box's four sums are then kept, added to and taken from two at a time. No
// lane can overflow into the next, as a sum never exceeds 255 times the box's width, and none
// goes below zero, as only what was added is taken away.
struct Lanes {
    using Pixel = QRgb;
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    static Lanes of(QRgb pixel) {
        const auto spread = [](std::uint64_t pair) { return (pair & 0xff) | ((pair & 0xff00) << 24); };
        return {spread(pixel & 0xffff), spread(pixel >> 16)};
    }
    Lanes& operator+=(const Lanes& other) {
        low += other.low;
        high += other.high;
        return *this;
    }
    Lanes& operator-=(const Lanes& other) {
        low -= other.low;
        high -= other.high;
        return *this;
    }
    // The box's mean, as a pixel again.
    QRgb mean(const Box& box) const {
        const auto lane = [&](std::uint64_t sum) { return static_cast<QRgb>(box.quotient[sum & 0xffff'ffff]); };
        return lane(low) | lane(low >> 32) << 8 | lane(high) << 16 | lane(high >> 32) << 24;
    }
};

// One channel's sum, for a plane of alpha alone; signed, as a float is made the quickest from
// a signed whole number.
struct Level {
    using Pixel = std::uint8_t;
    std::int32_t sum = 0;

    static Level of(std::uint8_t value) { return {value}; }
    Level& operator+=(const Level& other) {
        sum += other.sum;
        return *this;
    }
    Level& operator-=(const Level& other) {
        sum -= other.sum;
        return *this;
    }
    std::uint8_t mean(const Box& box) const {
        return static_cast<std::uint8_t>(static_cast<int>((static_cast<float>(sum) + 0.5F) * box.inverse));
    }
};

// One box pass of this half-width along each row; beyond the raster's edges the box sees
// transparency, which the row's copy holds as zeros on either side.
template <class Sum>
void rowPass(const Raster<typename Sum::Pixel>& raster, const Box& box) {
    const int half = box.half;
    const auto margin = static_cast<std::size_t>(half + 1);
    std::vector<Sum> line(static_cast<std::size_t>(raster.width) + 2 * margin);
    for (int y = 0; y < raster.height; ++y) {
        auto* row = raster.row(y);
        for (int x = 0; x < raster.width; ++x) line[margin + static_cast<std::size_t>(x)] = Sum::of(row[x]);
        // The box round the first pixel: from `half` before it to `half` after it.
        Sum sum;
        for (std::size_t at = 1; at < 2 * margin; ++at) sum += line[at];
        for (int x = 0; x < raster.width; ++x) {
            row[x] = sum.mean(box);
            const auto at = static_cast<std::size_t>(x);
            sum += line[at + 2 * margin];
            sum -= line[at + 1];
        }
    }
}

// The row pass over a plane of alpha, a strip of rows at a time: the strip is laid out column
// after column (the strip's pixels of one column side by side, zeros either side of its rows),
// so that its rows' running sums move along together, as a column pass's do, many at once.
template <>
void rowPass<Level>(const Raster<std::uint8_t>& raster, const Box& box) {
    constexpr std::size_t strip = 16;
    const auto width = static_cast<std::size_t>(raster.width);
    const auto margin = static_cast<std::size_t>(box.half + 1);
    std::vector<std::uint8_t> across((width + 2 * margin) * strip);
    std::vector<std::int32_t> totals(width * strip);
    std::vector<std::uint8_t> means(width * strip);
    for (int top = 0; top < raster.height; top += static_cast<int>(strip)) {
        const auto rows = std::min(strip, static_cast<std::size_t>(raster.height - top));
        for (std::size_t r = 0; r < rows; ++r) {
            const std::uint8_t* row = raster.row(top + static_cast<int>(r));
            for (std::size_t x = 0; x < width; ++x) across[(margin + x) * strip + r] = row[x];
        }
        // The boxes round each row's first pixel; rows below the last of a short strip hold
        // what the strip before left there, worked on and never written back.
        for (std::size_t r = 0; r < strip; ++r) totals[r] = 0;
        for (std::size_t at = 1; at < 2 * margin; ++at) {
            for (std::size_t r = 0; r < strip; ++r) totals[r] += across[at * strip + r];
        }
        // Each pixel's box is the one before it less the pixel leaving it and with the one
        // entering it: the sums a strip apart, which the compiler takes many at a time.
        std::int32_t* __restrict sums = totals.data();
        const std::uint8_t* __restrict entering = across.data() + 2 * margin * strip;
        const std::uint8_t* __restrict leaving = across.data() + strip;
        for (std::size_t at = 0; at + strip < totals.size(); ++at) {
            sums[at + strip] = sums[at] + entering[at] - leaving[at];
        }
        std::uint8_t* __restrict out = means.data();
        for (std::size_t at = 0; at < totals.size(); ++at) out[at] = Level{sums[at]}.mean(box);
        for (std::size_t r = 0; r < rows; ++r) {
            std::uint8_t* row = raster.row(top + static_cast<int>(r));
            for (std::size_t x = 0; x < width; ++x) row[x] = means[x * strip + r];
        }
    }
}

// The same down each column, walked row by row (a column's pixels lie a row apart) with one
// running sum per column. A row is written once nothing below needs it but its old value, which
// a ring of the last `half + 1` rows keeps.
template <class Sum>
void columnPass(const Raster<typename Sum::Pixel>& raster, const Box& box) {
    const int half = box.half;
    using Pixel = typename Sum::Pixel;
    const auto width = static_cast<std::size_t>(raster.width);
    const auto kept = static_cast<std::size_t>(half + 1);
    std::vector<Pixel> ring(kept * width);
    std::vector<Sum> sums(width);
    const auto add = [&](const Pixel* row) {
        for (std::size_t x = 0; x < width; ++x) sums[x] += Sum::of(row[x]);
    };
    const auto take = [&](const Pixel* row) {
        for (std::size_t x = 0; x < width; ++x) sums[x] -= Sum::of(row[x]);
    };
    for (int y = 0; y <= std::min(half, raster.height - 1); ++y) add(raster.row(y));
    for (int y = 0; y < raster.height; ++y) {
        Pixel* row = raster.row(y);
        Pixel* old = ring.data() + static_cast<std::size_t>(y) % kept * width;
        std::copy(row, row + width, old);
        for (std::size_t x = 0; x < width; ++x) row[x] = sums[x].mean(box);
        if (y - half >= 0) take(ring.data() + static_cast<std::size_t>(y - half) % kept * width);
        if (y + half + 1 < raster.height) add(raster.row(y + half + 1));
    }
}

constexpr int passes = 3;

// The half-width in pixels of each box pass. A shadow's radius spreads about twice its standard
// deviation; three equal boxes of width w have a variance of (w² - 1) / 4.
int boxHalf(double radius, double scale) {
    const double sigma = radius * scale / 2;
    return static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
}

// The smallest rectangle holding every pixel of `image` that is not transparent; empty when
// none is.
QRect litRect(const QImage& image) {
    const int width = image.width();
    int top = image.height(), bottom = -1, left = width, right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < width && row[first] == 0) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (row[last] == 0) --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Three box passes over `raster`, whose pixels beyond `lit` are transparent. Each pass works
// only where colour can be: a row pass on the lit rows, spreading the lit part `half` sideways;
// a column pass on the lit columns, spreading it `half` up and down.
template <class Sum>
void boxBlur(const Raster<typename Sum::Pixel>& raster, QRect lit, int half) {
    const QRect bounds(0, 0, raster.width, raster.height);
    const Box box(half);
    for (int pass = 0; pass < passes; ++pass) {
        lit = lit.adjusted(-half, 0, half, 0) & bounds;
        rowPass<Sum>(raster.part(lit), box);
        lit = lit.adjusted(0, -half, 0, half) & bounds;
        columnPass<Sum>(raster.part(lit), box);
    }
}

// How a shadow's colour tints a layer: the very pixels that filling a layer's coverage with it
// (source-in) gives, for each level of coverage, and the pixel a level of the blurred tint shows.
// Blurred one by one, each colour channel lost about as much to the passes' truncation as the
// alpha did (a level where the blur slopes); worked out from the blurred alpha, it would lose
// only its share of that, so `blurred` takes off the rest: within a level or two of them.
struct Tint {
    std::array<std::uint8_t, 256> level{};
    std::array<QRgb, 256> pixel{};

    Tint(const QColor& colour, bool blurred) {
        QImage ramp(256, 1, QImage::Format_ARGB32_Premultiplied);
        auto* levels = reinterpret_cast<QRgb*>(ramp.scanLine(0));
        for (int at = 0; at < 256; ++at) levels[at] = qRgba(0, 0, 0, at);
        {
            QPainter tint(&ramp);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(ramp.rect(), colour);
        }
        const QRgb full = levels[255];
        const int alpha = qAlpha(full);
        for (std::size_t at = 0; at < level.size(); ++at) level[at] = static_cast<std::uint8_t>(qAlpha(levels[at]));
        const int truncated = blurred ? 1 : 0;
        // A blur never goes past the strongest tint, so levels above it stay unused.
        for (int at = 1; at <= alpha; ++at) {
            const auto channel = [&](int value) {
                return std::max(0, value * at - (alpha - value) * truncated) / alpha;
            };
            pixel[static_cast<std::size_t>(at)] =
                qRgba(channel(qRed(full)), channel(qGreen(full)), channel(qBlue(full)), at);
        }
    }
};

}  // namespace

double reach(double radius, double scale) { return std::max(0, passes * boxHalf(radius, scale)) / scale; }

QImage blurred(QImage image, double radius, double scale) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const int half = boxHalf(radius, scale);
    if (half <= 0) return image;
    const QRect lit = litRect(image);
    if (lit.isEmpty()) return image;
    boxBlur<Lanes>(rasterOf(image), lit, half);
    return image;
}

void drawShadow(QPainter& painter, const QImage& layer, const QColor& colour, double radius, QPointF offset,
                double scale) {
    if (colour.alpha() == 0) return;
    const QImage coverage = layer.format() == QImage::Format_ARGB32_Premultiplied
                                ? layer
                                : layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect lit = litRect(coverage);
    if (lit.isEmpty()) return;
    // The colour is one, so only the tint's alpha varies: that alone is blurred, a byte a pixel,
    // over the part of the layer the shadow can reach.
    const int half = std::max(0, boxHalf(radius, scale));
    const QRect reached = lit.adjusted(-passes * half, -passes * half, passes * half, passes * half) & coverage.rect();
    const Tint tint(colour, half > 0);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(reached.width()) *
                                     static_cast<std::size_t>(reached.height()));
    const Raster<std::uint8_t> plane{levels.data(), reached.width(), reached.height(), reached.width()};
    for (int y = 0; y < plane.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(coverage.constScanLine(reached.top() + y)) + reached.left();
        auto* out = plane.row(y);
        for (int x = 0; x < plane.width; ++x) out[x] = tint.level[qAlpha(row[x])];
    }
    if (half > 0) boxBlur<Level>(plane, lit.translated(-reached.topLeft()), half);
    QImage shadow(reached.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < plane.height; ++y) {
        const auto* row = plane.row(y);
        auto* out = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < plane.width; ++x) out[x] = tint.pixel[row[x]];
    }
    painter.save();
    painter.resetTransform();
    // Unsmoothed, a picture is drawn at its offset rounded to whole pixels: the part is put
    // where its pixels lay in the whole layer so drawn.
    const QPointF moved = offset * scale;
    if (painter.testRenderHint(QPainter::SmoothPixmapTransform)) {
        painter.drawImage(moved + QPointF(reached.topLeft()), shadow);
    } else {
        painter.drawImage(QPoint(qRound(moved.x()), qRound(moved.y())) + reached.topLeft(), shadow);
    }
    painter.restore();
}

namespace {

// The effects' weights for the pixels from `half` before to `half` after, summing to one.
std::vector<float> gaussianWeights(int half, double deviation) {
    std::vector<float> weights(static_cast<std::size_t>(2 * half + 1));
    double total = 0;
    for (int step = -half; step <= half; ++step) {
        const double weight = std::exp(-step * step / (2 * deviation * deviation));
        weights[static_cast<std::size_t>(step + half)] = static_cast<float>(weight);
        total += weight;
    }
    for (auto& weight : weights) weight = static_cast<float>(weight / total);
    return weights;
}

// Adds `taps` (rows of source, each with its weight, in order) into `out`, `columns` wide: four
// at a time, summed left to right as one sum a pixel at a time would be, so every pixel comes out
// the same to the last bit, with a quarter of the reads and writes of `out`.
void addTaps(float* __restrict out, std::size_t columns, std::span<const float* const> rows,
             std::span<const float> weights) {
    std::size_t tap = 0;
    for (; tap + 4 <= rows.size(); tap += 4) {
        const float* __restrict a = rows[tap];
        const float* __restrict b = rows[tap + 1];
        const float* __restrict c = rows[tap + 2];
        const float* __restrict d = rows[tap + 3];
        const float wa = weights[tap], wb = weights[tap + 1], wc = weights[tap + 2], wd = weights[tap + 3];
        for (std::size_t x = 0; x < columns; ++x) out[x] = out[x] + wa * a[x] + wb * b[x] + wc * c[x] + wd * d[x];
    }
    for (; tap < rows.size(); ++tap) {
        const float* __restrict a = rows[tap];
        const float wa = weights[tap];
        for (std::size_t x = 0; x < columns; ++x) out[x] = out[x] + wa * a[x];
    }
}

// One pass over `from` into `to` (both `width` by `height`, row after row), along rows or down
// columns; beyond the edges lies transparency. A pixel's sum adds its weights nearest the start
// first, whole rows at a time, so the compiler can do many pixels at once.
void gaussianPass(const std::vector<float>& from, std::vector<float>& to, int width, int height, bool alongRows,
                  const std::vector<float>& weights) {
    const int half = static_cast<int>(weights.size() / 2);
    const auto columns = static_cast<std::size_t>(width);
    std::fill(to.begin(), to.end(), 0.0F);
    std::vector<const float*> rows(weights.size());
    if (alongRows) {
        // A row with `half` zeros on either side, read from `half` before each pixel onwards.
        std::vector<float> line(columns + 2 * static_cast<std::size_t>(half));
        for (std::size_t step = 0; step < weights.size(); ++step) rows[step] = line.data() + step;
        for (int y = 0; y < height; ++y) {
            const float* source = from.data() + static_cast<std::size_t>(y) * columns;
            std::copy(source, source + columns, line.begin() + half);
            addTaps(to.data() + static_cast<std::size_t>(y) * columns, columns, rows, weights);
        }
        return;
    }
    for (int y = 0; y < height; ++y) {
        const int first = std::max(-half, -y), last = std::min(half, height - 1 - y);
        for (int step = first; step <= last; ++step) {
            rows[static_cast<std::size_t>(step - first)] = from.data() + static_cast<std::size_t>(y + step) * columns;
        }
        const auto taps = static_cast<std::size_t>(last - first + 1);
        addTaps(to.data() + static_cast<std::size_t>(y) * columns, columns, std::span(rows).first(taps),
                std::span(weights).subspan(static_cast<std::size_t>(first + half), taps));
    }
}

// A picture's coverage over a part of it (`area`), each pixel's alpha from 0 to 1, row after row.
struct Coverage {
    QRect area;
    std::vector<float> alpha;

    // The coverage of `layer` over the part of it that a blur of `half` pixels either side can
    // reach from what it covers; empty when it covers nothing.
    static Coverage of(const QImage& layer, int half) {
        const QImage source = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect lit = litRect(source);
        if (lit.isEmpty()) return {};
        Coverage coverage{lit.adjusted(-half, -half, half, half) & source.rect(), {}};
        coverage.alpha.resize(static_cast<std::size_t>(coverage.width()) * static_cast<std::size_t>(coverage.height()));
        for (int y = 0; y < coverage.height(); ++y) {
            const auto* row =
                reinterpret_cast<const QRgb*>(source.constScanLine(coverage.area.top() + y)) + coverage.area.left();
            for (int x = 0; x < coverage.width(); ++x) coverage.at(x, y) = qAlpha(row[x]) / 255.0F;
        }
        return coverage;
    }
    int width() const { return area.width(); }
    int height() const { return area.height(); }
    float& at(int x, int y) { return alpha[static_cast<std::size_t>(y * width() + x)]; }

    // Blurred along rows, then down columns; `between` runs on the values after each pass.
    template <class Between>
    void blur(const std::vector<float>& weights, Between between) {
        std::vector<float> across(alpha.size());
        gaussianPass(alpha, across, width(), height(), true, weights);
        between(across);
        gaussianPass(across, alpha, width(), height(), false, weights);
        between(alpha);
    }

    // `colour`, premultiplied, at each pixel's coverage, on a clear image of `size`.
    QImage filled(const QColor& colour, const QSize& size) const {
        const QRgb tint = colour.rgba();
        const double opacity = colour.alphaF();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for (int y = 0; y < height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(area.top() + y)) + area.left();
            for (int x = 0; x < width(); ++x) {
                const double a = alpha[static_cast<std::size_t>(y * width() + x)] * opacity;
                const auto channel = [&](int value) { return static_cast<int>(std::lround(value * a)); };
                row[x] = qRgba(channel(qRed(tint)), channel(qGreen(tint)), channel(qBlue(tint)),
                               static_cast<int>(std::lround(255 * a)));
            }
        }
        return image;
    }
};

}  // namespace

QImage gaussianGlow(const QImage& layer, const QColor& colour, double radius, double spread, double scale) {
    const double pixels = radius * scale;
    const int half = static_cast<int>(std::lround(pixels));
    auto coverage = Coverage::of(layer, std::max(0, half));
    // The effects divide the blurred alpha by this "thickness" and clamp it, after each of their
    // two passes.
    const float thickness = static_cast<float>(std::clamp(1 - spread * 0.98, 0.0, 0.98));
    coverage.blur(gaussianWeights(std::max(0, half), (pixels + 1) / 3.3333), [&](std::vector<float>& values) {
        for (auto& value : values)
            value = thickness > 0 ? std::min(1.0F, value / thickness) : (value > 0 ? 1.0F : 0.0F);
    });
    return coverage.filled(colour, layer.size());
}

void drawDropShadow(QPainter& painter, const QImage& layer, const QColor& colour, double radius, QPointF offset,
                    double scale) {
    if (colour.alpha() == 0) return;
    const QImage shadow = gaussianGlow(layer, colour, radius, 0, scale);
    painter.save();
    painter.resetTransform();
    painter.drawImage(offset * scale, shadow);
    painter.restore();
}

double dropShadowReach(double radius, QPointF offset) {
    return radius + std::max(std::abs(offset.x()), std::abs(offset.y()));
}

QImage gaussianShade(const QImage& layer, const QColor& colour, std::span<const GaussianPart> parts) {
    const auto halfOf = [](const GaussianPart& part) { return static_cast<int>(std::ceil(3 * part.deviation)); };
    int widest = 0;
    for (const auto& part : parts) widest = std::max(widest, halfOf(part));
    const auto coverage = Coverage::of(layer, widest);
    Coverage shade{coverage.area, std::vector<float>(coverage.alpha.size())};
    for (const auto& part : parts) {
        auto blurred = coverage;
        blurred.blur(gaussianWeights(halfOf(part), part.deviation), [](std::vector<float>&) {});
        for (std::size_t at = 0; at < shade.alpha.size(); ++at) {
            shade.alpha[at] += static_cast<float>(part.weight) * blurred.alpha[at];
        }
    }
    return shade.filled(colour, layer.size());
}

}  // namespace sentora::Blur
