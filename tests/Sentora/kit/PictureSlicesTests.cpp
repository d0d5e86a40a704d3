/*
 * Checks that a picture with repeating rows or columns can be kept as a smaller image and drawn
 * back almost unchanged. Real kit drawings are painted, sliced and rebuilt band by band from the
 * compact image, then compared with the original channel by channel. Random noise is the opposite
 * case: nothing repeats, so the picture must be kept whole and an area must come back as one
 * piece.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>
#include <string>

#include "kit/GlowOutlineDrawing.h"
#include "kit/PictureSlices.h"
#include "kit/PlateDrawing.h"

namespace sentora {
namespace {

// Draws `area` of the picture back from its slices, smoothly filtered as the window draws them.
QImage redrawn(const PictureSlices& slices, QSize size, const QRectF& area) {
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each piece stretches a source area of the compact image over its target in the picture. The
    // smooth filter blends neighbouring pixels, so a slice that let a foreign colour in at its
    // edge would show in the comparison.
    for (const auto& piece : slices.pieces(area)) painter.drawImage(piece.target, slices.compact(), piece.source);
    return result;
}

// The largest difference of any channel over `area`.
int largestDifference(const QImage& a, const QImage& b, const QRect& area) {
    int largest = 0;
    // QRect's bottom and right are the last pixels inside it, hence the <=. The area must lie
    // within both images.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int channel : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
                largest = std::max(largest, std::abs(channel));
            }
        }
    }
    return largest;
}

TEST(PictureSlices, KitPicturesComeBackWholeFromAFractionOfTheirPixels) {
    PlateDrawing plate;
    plate.setSize(QSizeF(848, 206) + QSizeF(2 * plate.margin(), 2 * plate.margin()));
    plate.setRadius(20);
    PlateDrawing outline;
    outline.setSize(QSizeF(313, 179) + QSizeF(2 * outline.margin(), 2 * outline.margin()));
    outline.setPart(QStringLiteral("outline"));
    outline.setRadius(16);
    GlowOutlineDrawing glow;
    glow.setSize({352, 93});
    glow.setActive(true);
    const struct {
        const char* name;
        // A reference, so drawings of different classes share one loop without being copied; they
        // are declared before the array and outlive it.
        const BandedDrawing& drawing;
        double largestShare;  // of the picture's pixels the compact image may keep
    } cases[] = {{"plate", plate, 0.2},
                 {"outline", outline, 0.2},
                 // Its line changes colour along its length: only rows repeat.
                 {"active glow", glow, 0.9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = c.drawing.picture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(picture.isNull());
        const auto slices = PictureSlices::of(picture);
        // Savings in the two directions multiply: half the columns and half the rows leave a
        // quarter of the pixels.
        const double share = static_cast<double>(slices.compact().width()) * slices.compact().height() /
                             (static_cast<double>(picture.width()) * picture.height());
        EXPECT_LT(share, c.largestShare);
        for (const QRectF& band : c.drawing.bands()) {
            // Rounding a band outward to whole pixels can carry it past the picture's edge, where
            // reading a pixel is not valid.
            const QRect area = band.toAlignedRect().intersected(picture.rect());
            // One step in 255 is allowed for rounding in the smooth filter.
            EXPECT_LE(largestDifference(redrawn(slices, picture.size(), area), picture, area), 1)
                << "band " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
        }
    }
}

TEST(PictureSlices, APictureWithoutRepeatsIsKeptAsItIs) {
    QImage noise(64, 48, QImage::Format_ARGB32_Premultiplied);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < noise.height(); ++y) {
        // Alpha is forced to 255, so premultiplying leaves the colours as they are. With dozens of
        // random pixels in each row and column, two equal neighbours are practically impossible.
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qPremultiply(random->generate() | 0xff000000u));
    }
    const auto slices = PictureSlices::of(noise);
    EXPECT_EQ(slices.compact(), noise);
    const auto pieces = slices.pieces(QRectF(4, 4, 20, 10));
    // Must stop the test on failure, as front() needs a piece to exist.
    ASSERT_EQ(pieces.size(), 1U);
    EXPECT_EQ(pieces.front().source, QRectF(4, 4, 20, 10));
    EXPECT_EQ(pieces.front().target, QRectF(4, 4, 20, 10));
}

}  // namespace
}  // namespace sentora
