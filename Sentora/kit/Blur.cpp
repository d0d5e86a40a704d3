#include "kit/Blur.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace sentora::Blur {
namespace {

// One box pass of this half-width along rows (or columns), on premultiplied pixels.
void boxPass(QImage& image, int half, bool horizontal) {
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int window = 2 * half + 1;
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = horizontal ? reinterpret_cast<const QRgb*>(image.constScanLine(l))[i]
                                                           : reinterpret_cast<const QRgb*>(image.constScanLine(i))[l];
        }
        int sums[4] = {0, 0, 0, 0};
        const auto add = [&](int index, int sign) {
            if (index < 0 || index >= length) return;
            const QRgb pixel = line[static_cast<std::size_t>(index)];
            sums[0] += sign * qAlpha(pixel);
            sums[1] += sign * qRed(pixel);
            sums[2] += sign * qGreen(pixel);
            sums[3] += sign * qBlue(pixel);
        };
        for (int i = -half; i <= half; ++i) add(i, 1);
        for (int i = 0; i < length; ++i) {
            const QRgb value = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            if (horizontal) {
                reinterpret_cast<QRgb*>(image.scanLine(l))[i] = value;
            } else {
                reinterpret_cast<QRgb*>(image.scanLine(i))[l] = value;
            }
            add(i - half, -1);
            add(i + half + 1, 1);
        }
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
    for (int pass = 0; pass < passes; ++pass) {
        boxPass(image, half, true);
        boxPass(image, half, false);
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
