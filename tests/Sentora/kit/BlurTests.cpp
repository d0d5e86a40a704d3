#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kit/Blur.h"

namespace sentora {
namespace {

// The blur written the plain way: each pixel the truncated mean of the box round it, the box
// seeing transparency beyond the edges; three passes, each along rows then down columns.
QImage referenceBlur(QImage image, int half) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const int window = 2 * half + 1;
    const auto boxPass = [&](bool alongRows) {
        const QImage source = image.copy();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int a = 0, r = 0, g = 0, b = 0;
                for (int step = -half; step <= half; ++step) {
                    const int sx = alongRows ? x + step : x;
                    const int sy = alongRows ? y : y + step;
                    if (sx < 0 || sx >= width || sy < 0 || sy >= height) continue;
                    const QRgb pixel = source.pixel(sx, sy);
                    a += qAlpha(pixel);
                    r += qRed(pixel);
                    g += qGreen(pixel);
                    b += qBlue(pixel);
                }
                image.setPixel(x, y, qRgba(r / window, g / window, b / window, a / window));
            }
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(true);
        boxPass(false);
    }
    return image;
}

// A coloured, partly transparent picture with hard edges, touching the image's borders.
QImage picture(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, width / 2 + 1, height), QColor(220, 40, 90, 200));
    painter.fillRect(QRect(width / 3, height / 3, width, height / 3 + 1), QColor(20, 200, 250));
    painter.setPen(QColor(255, 255, 0, 128));
    painter.drawLine(0, height - 1, width - 1, 0);
    return image;
}

// `image` in the middle of a clear one `inset` pixels larger on every side.
QImage inset(const QImage& image, int inset) {
    QImage framed(image.width() + 2 * inset, image.height() + 2 * inset, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter(&framed).drawImage(inset, inset, image);
    return framed;
}

// The box half-width `blurred` takes for a radius is round(... sigma ...): radius 4 at scale 1
// gives 2, radius 10 at scale 2 gives 10; a box wider than the image is the hard case.
TEST(Blur, MatchesThePlainBoxBlurPixelForPixel) {
    struct Case {
        int width, height;
        double radius, scale;
        int half;
        QImage::Format format;
        int inset = 0;
    };
    // Inset pictures leave clear rows and columns the blur reaches only in part, or not at all.
    const std::vector<Case> cases = {
        {1, 1, 4, 1, 2, QImage::Format_ARGB32_Premultiplied},
        {17, 9, 4, 1, 2, QImage::Format_ARGB32_Premultiplied},
        {9, 23, 10, 2, 10, QImage::Format_ARGB32_Premultiplied},
        {40, 31, 4, 1, 2, QImage::Format_ARGB32},
        {64, 48, 10, 2, 10, QImage::Format_ARGB32_Premultiplied},
        {3, 2, 4, 1, 2, QImage::Format_ARGB32_Premultiplied, 4},
        {20, 12, 10, 2, 10, QImage::Format_ARGB32_Premultiplied, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " radius " << c.radius << " inset " << c.inset);
        const QImage source = inset(picture(c.width, c.height, c.format), c.inset);
        const QImage expected = referenceBlur(source, c.half);
        const QImage blurred = Blur::blurred(
            c.format == QImage::Format_ARGB32 ? source.convertToFormat(c.format) : source, c.radius, c.scale);
        ASSERT_EQ(blurred.format(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(blurred.size(), source.size());
        EXPECT_EQ(blurred, expected);
        EXPECT_DOUBLE_EQ(Blur::reach(c.radius, c.scale), 3.0 * c.half / c.scale);
    }
}

// The shadow as it was first drawn: the layer's coverage filled with the colour, all four
// channels box-blurred, drawn at the offset.
void referenceShadow(QPainter& painter, const QImage& layer, const QColor& colour, int half, QPointF offset,
                     double scale) {
    QImage tinted = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), colour);
    }
    painter.drawImage(offset * scale, half > 0 ? referenceBlur(tinted, half) : tinted);
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& one, const QImage& other) {
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            for (const int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        }
    }
    return largest;
}

// Only the shadow's alpha is blurred now, and only where it can reach: a black shadow draws the
// very pixels the four blurred channels did, a coloured one its colour within two levels (each
// channel's own rounding is gone), over clear and coloured ground alike, with sharp shapes at the
// layer's border, fractional offsets, two pixels a point and shadows moved out of the picture.
TEST(Blur, AShadowIsTheTintedLayerBlurredAndMoved) {
    struct Case {
        QColor colour;
        double radius, scale;
        int half;
        QPointF offset;
        int inset;
        int levels;
    };
    const std::vector<Case> cases = {
        {QColor::fromRgbF(0, 0, 0, 0.35F), 14, 1, 7, {0, 6}, 3, 0},
        {QColor(0, 0, 0, 200), 4, 1, 2, {0.5, -0.5}, 0, 0},
        {QColor(120, 90, 255, 180), 4, 1, 2, {0.4, -1.6}, 0, 2},
        {QColor(255, 200, 40, 90), 10, 2, 10, {0, 0.25}, 25, 2},
        {QColor(30, 220, 160), 0, 1, 0, {0, -0.5}, 1, 1},
        {QColor(200, 40, 90, 128), 4, 1, 2, {30, 0}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " scale " << c.scale << " offset " << c.offset.x()
                                          << "," << c.offset.y() << " inset " << c.inset);
        const QImage layer = inset(picture(31, 17), c.inset);
        for (const QColor ground : {QColor(Qt::transparent), QColor(40, 60, 80, 200)}) {
            QImage expected(layer.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(ground);
            QImage drawn = expected;
            {
                QPainter painter(&expected);
                painter.scale(c.scale, c.scale);
                painter.resetTransform();
                referenceShadow(painter, layer, c.colour, c.half, c.offset, c.scale);
            }
            {
                QPainter painter(&drawn);
                painter.scale(c.scale, c.scale);
                Blur::drawShadow(painter, layer, c.colour, c.radius, c.offset, c.scale);
            }
            EXPECT_LE(largestDifference(drawn, expected), c.levels)
                << "on " << ground.name(QColor::HexArgb).toStdString();
        }
    }
}

TEST(Blur, NoRadiusLeavesThePictureAsItIs) {
    const QImage source = picture(12, 8);
    EXPECT_EQ(Blur::blurred(source, 0), source);
}

// One opaque pixel, glowing over radius 1: the effects' three-tap Gaussian (deviation 2 / 3.3333)
// along rows, the alpha divided by the spread's thickness and clamped, then the same down columns.
// Worked by hand from those formulas; the clamp between the passes makes a strong spread lopsided.
TEST(Blur, GaussianGlowIsTheEffectsTwoClampedPasses) {
    struct Case {
        double spread;
        int centre, besideInRow, besideInColumn, diagonal;
    };
    for (const auto& c : {Case{0, 118, 29, 29, 7}, Case{0.5, 255, 109, 83, 27}}) {
        SCOPED_TRACE(::testing::Message() << "spread " << c.spread);
        QImage dot(5, 5, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::transparent);
        dot.setPixel(2, 2, qRgba(255, 255, 255, 255));
        const QImage glow = Blur::gaussianGlow(dot, Qt::white, 1, c.spread);
        ASSERT_EQ(glow.size(), dot.size());
        EXPECT_NEAR(qAlpha(glow.pixel(2, 2)), c.centre, 1);
        for (const QPoint beside : {QPoint(1, 2), QPoint(3, 2)})
            EXPECT_NEAR(qAlpha(glow.pixel(beside)), c.besideInRow, 1);
        for (const QPoint beside : {QPoint(2, 1), QPoint(2, 3)})
            EXPECT_NEAR(qAlpha(glow.pixel(beside)), c.besideInColumn, 1);
        EXPECT_NEAR(qAlpha(glow.pixel(1, 1)), c.diagonal, 1);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(qAlpha(glow.pixel(x, 0)), 0) << "beyond the radius, at " << x;
    }
}

TEST(Blur, GaussianGlowIsThePremultipliedColourAtTheBlursStrength) {
    const QColor colour(200, 100, 50, 128);
    const QImage glow = Blur::gaussianGlow(picture(24, 16), colour, 3, 0.3);
    bool lit = false;
    for (int y = 0; y < glow.height(); ++y) {
        for (int x = 0; x < glow.width(); ++x) {
            const QRgb pixel = glow.pixel(x, y);
            const double strength = qAlpha(pixel) / 128.0;
            ASSERT_LE(qAlpha(pixel), 128) << x << "," << y;
            EXPECT_NEAR(qRed(pixel), 200 * 128 / 255.0 * strength, 1.5);
            EXPECT_NEAR(qGreen(pixel), 100 * 128 / 255.0 * strength, 1.5);
            EXPECT_NEAR(qBlue(pixel), 50 * 128 / 255.0 * strength, 1.5);
            lit = lit || qAlpha(pixel) == 128;
        }
    }
    EXPECT_TRUE(lit) << "inside a wide opaque part the glow is the colour itself";
}

// A blur spreads coverage without making or losing any, whatever its parts: a faulty weight
// shows as a brighter or fainter picture.
TEST(Blur, AGaussianShadeKeepsTheAmountOfCoverage) {
    QImage dot(41, 41, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    QPainter(&dot).fillRect(QRect(18, 18, 5, 5), Qt::white);
    const std::vector<std::vector<Blur::GaussianPart>> blurs = {{{2, 1}}, {{1.5, 0.7}, {5, 0.3}}};
    for (const auto& parts : blurs) {
        const QImage shade = Blur::gaussianShade(dot, Qt::white, parts);
        long coverage = 0;
        for (int y = 0; y < shade.height(); ++y) {
            for (int x = 0; x < shade.width(); ++x) coverage += qAlpha(shade.pixel(x, y));
        }
        EXPECT_NEAR(coverage, 25 * 255, 25 * 255 / 50) << parts.size() << " parts";
        EXPECT_EQ(shade.pixel(20, 17), shade.pixel(17, 20)) << "round, not stretched along one axis";
        EXPECT_LT(qAlpha(shade.pixel(20, 20)), 255);
    }
}

}  // namespace
}  // namespace sentora
