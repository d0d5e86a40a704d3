#include "kit/Blur.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace sentora::Blur {
namespace {

// The quotients of every sum a box of `window` pixels can hold by its width: a division per
// channel and pixel is most of a pass's time otherwise.
std::vector<std::uint8_t> quotients(int window) {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(255 * window + 1));
    for (std::size_t sum = 0; sum < table.size(); ++sum) table[sum] = static_cast<std::uint8_t>(sum / window);
    return table;
}

// A pixel's four channels, each in a 32-bit lane of its own (blue and green in `low`, red and
// alpha in `high`): a box's four sums are then kept, added to and taken from two at a time. No
// lane can overflow into the next, as a sum never exceeds 255 times the box's width, and none
// goes below zero, as only what was added is taken away.
struct Lanes {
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
    QRgb mean(const std::vector<std::uint8_t>& quotient) const {
        const auto lane = [&](std::uint64_t sum) { return static_cast<QRgb>(quotient[sum & 0xffff'ffff]); };
        return lane(low) | lane(low >> 32) << 8 | lane(high) << 16 | lane(high >> 32) << 24;
    }
};

// One box pass of this half-width along each row, on premultiplied pixels; beyond the edges
// the box sees transparency, which the row's copy holds as zeros on either side.
void rowPass(QImage& image, int half, const std::vector<std::uint8_t>& quotient) {
    const int width = image.width();
    const auto margin = static_cast<std::size_t>(half + 1);
    std::vector<Lanes> line(static_cast<std::size_t>(width) + 2 * margin);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[margin + static_cast<std::size_t>(x)] = Lanes::of(row[x]);
        // The box round the first pixel: from `half` before it to `half` after it.
        Lanes sum;
        for (std::size_t at = 1; at < 2 * margin; ++at) sum += line[at];
        for (int x = 0; x < width; ++x) {
            row[x] = sum.mean(quotient);
            const auto at = static_cast<std::size_t>(x);
            sum += line[at + 2 * margin];
            sum -= line[at + 1];
        }
    }
}

// The same down each column, walked row by row (a column's pixels lie a row apart) with one
// running sum per column, reading from a copy of the image.
void columnPass(QImage& image, int half, const std::vector<std::uint8_t>& quotient) {
    const int width = image.width();
    const int height = image.height();
    const QImage source = image.copy();
    std::vector<Lanes> sums(static_cast<std::size_t>(width));
    const auto add = [&](int y, bool adding) {
        if (y < 0 || y >= height) return;
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (std::size_t x = 0; x < sums.size(); ++x) {
            if (adding) {
                sums[x] += Lanes::of(row[x]);
            } else {
                sums[x] -= Lanes::of(row[x]);
            }
        }
    };
    for (int y = -half; y <= half; ++y) add(y, true);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = sums[static_cast<std::size_t>(x)].mean(quotient);
        add(y - half, false);
        add(y + half + 1, true);
    }
}

constexpr int passes = 3;

// The half-width in pixels of each box pass. A shadow's radius spreads about twice its standard
// deviation; three equal boxes of width w have a variance of (w² - 1) / 4.
int boxHalf(double radius, double scale) {
    const double sigma = radius * scale / 2;
    return static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
}

}  // namespace

double reach(double radius, double scale) { return std::max(0, passes * boxHalf(radius, scale)) / scale; }

QImage blurred(QImage image, double radius, double scale) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const int half = boxHalf(radius, scale);
    if (half <= 0) return image;
    const auto quotient = quotients(2 * half + 1);
    for (int pass = 0; pass < passes; ++pass) {
        rowPass(image, half, quotient);
        columnPass(image, half, quotient);
    }
    return image;
}

void drawShadow(QPainter& painter, const QImage& layer, const QColor& colour, double radius, QPointF offset,
                double scale) {
    if (colour.alpha() == 0) return;
    QImage tinted = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), colour);
    }
    const QImage shadow = blurred(std::move(tinted), radius, scale);
    painter.save();
    painter.resetTransform();
    painter.drawImage(offset * scale, shadow);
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

// One pass over `from` into `to`, along rows or down columns; beyond the edges lies
// transparency.
void gaussianPass(const std::vector<float>& from, std::vector<float>& to, int width, int height, bool alongRows,
                  const std::vector<float>& weights) {
    const int half = static_cast<int>(weights.size() / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int along = alongRows ? x : y;
            const int length = alongRows ? width : height;
            float sum = 0;
            for (int step = std::max(-half, -along); step <= std::min(half, length - 1 - along); ++step) {
                const int at = alongRows ? y * width + x + step : (y + step) * width + x;
                sum += weights[static_cast<std::size_t>(step + half)] * from[static_cast<std::size_t>(at)];
            }
            to[static_cast<std::size_t>(y * width + x)] = sum;
        }
    }
}

// A picture's coverage, each pixel's alpha from 0 to 1, row after row.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<float> alpha;

    static Coverage of(const QImage& layer) {
        const QImage source = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        Coverage coverage{source.width(), source.height(), {}};
        coverage.alpha.resize(static_cast<std::size_t>(coverage.width) * static_cast<std::size_t>(coverage.height));
        for (int y = 0; y < coverage.height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < coverage.width; ++x) coverage.at(x, y) = qAlpha(row[x]) / 255.0F;
        }
        return coverage;
    }
    float& at(int x, int y) { return alpha[static_cast<std::size_t>(y * width + x)]; }

    // Blurred along rows, then down columns; `between` runs on the values after each pass.
    template <class Between>
    void blur(const std::vector<float>& weights, Between between) {
        std::vector<float> across(alpha.size());
        gaussianPass(alpha, across, width, height, true, weights);
        between(across);
        gaussianPass(across, alpha, width, height, false, weights);
        between(alpha);
    }

    // `colour`, premultiplied, at each pixel's coverage.
    QImage filled(const QColor& colour) const {
        const QRgb tint = colour.rgba();
        const double opacity = colour.alphaF();
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const double a = alpha[static_cast<std::size_t>(y * width + x)] * opacity;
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
    auto coverage = Coverage::of(layer);
    const double pixels = radius * scale;
    // The effects divide the blurred alpha by this "thickness" and clamp it, after each of their
    // two passes.
    const float thickness = static_cast<float>(std::clamp(1 - spread * 0.98, 0.0, 0.98));
    coverage.blur(gaussianWeights(static_cast<int>(std::lround(pixels)), (pixels + 1) / 3.3333),
                  [&](std::vector<float>& values) {
                      for (auto& value : values)
                          value = thickness > 0 ? std::min(1.0F, value / thickness) : (value > 0 ? 1.0F : 0.0F);
                  });
    return coverage.filled(colour);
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
    const auto coverage = Coverage::of(layer);
    Coverage shade{coverage.width, coverage.height, std::vector<float>(coverage.alpha.size())};
    for (const auto& part : parts) {
        auto blurred = coverage;
        blurred.blur(gaussianWeights(static_cast<int>(std::ceil(3 * part.deviation)), part.deviation),
                     [](std::vector<float>&) {});
        for (std::size_t at = 0; at < shade.alpha.size(); ++at) {
            shade.alpha[at] += static_cast<float>(part.weight) * blurred.alpha[at];
        }
    }
    return shade.filled(colour);
}

}  // namespace sentora::Blur
