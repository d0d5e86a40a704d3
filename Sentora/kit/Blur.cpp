#include "kit/Blur.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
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

// One box pass of this half-width along each row, on premultiplied pixels; beyond the edges
// the box sees transparency.
void rowPass(QImage& image, int half, const std::vector<std::uint8_t>& quotient) {
    const int width = image.width();
    std::vector<QRgb> line(static_cast<std::size_t>(width));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::copy(row, row + width, line.begin());
        int a = 0, r = 0, g = 0, b = 0;
        const auto add = [&](int x, int sign) {
            if (x < 0 || x >= width) return;
            const QRgb pixel = line[static_cast<std::size_t>(x)];
            a += sign * qAlpha(pixel);
            r += sign * qRed(pixel);
            g += sign * qGreen(pixel);
            b += sign * qBlue(pixel);
        };
        for (int x = -half; x <= half; ++x) add(x, 1);
        for (int x = 0; x < width; ++x) {
            row[x] = qRgba(quotient[r], quotient[g], quotient[b], quotient[a]);
            add(x - half, -1);
            add(x + half + 1, 1);
        }
    }
}

// The same down each column, walked row by row (a column's pixels lie a row apart) with one
// running sum per column and channel, reading from a copy of the image.
void columnPass(QImage& image, int half, const std::vector<std::uint8_t>& quotient) {
    const int width = image.width();
    const int height = image.height();
    const QImage source = image.copy();
    std::vector<int> sums(static_cast<std::size_t>(4 * width));
    const auto add = [&](int y, int sign) {
        if (y < 0 || y >= height) return;
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        int* sum = sums.data();
        for (int x = 0; x < width; ++x, sum += 4) {
            sum[0] += sign * qAlpha(row[x]);
            sum[1] += sign * qRed(row[x]);
            sum[2] += sign * qGreen(row[x]);
            sum[3] += sign * qBlue(row[x]);
        }
    };
    for (int y = -half; y <= half; ++y) add(y, 1);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int* sum = sums.data();
        for (int x = 0; x < width; ++x, sum += 4) {
            row[x] = qRgba(quotient[sum[1]], quotient[sum[2]], quotient[sum[3]], quotient[sum[0]]);
        }
        add(y - half, -1);
        add(y + half + 1, 1);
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

}  // namespace sentora::Blur
