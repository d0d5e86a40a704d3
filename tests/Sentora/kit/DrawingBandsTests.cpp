#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "kit/DrawingBands.h"
#include "kit/GlowOutlineDrawing.h"
#include "kit/PlateDrawing.h"

namespace sentora {
namespace {

// How many bands cover each pixel of a `width` × `height` grid at `scale` pixels per point.
std::vector<int> coverCounts(const std::vector<QRectF>& bands, int width, int height, double scale) {
    std::vector<int> counts(static_cast<std::size_t>(width * height), 0);
    for (const QRectF& band : bands) {
        // Pixel centres inside the band, as a rasteriser fills it.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QPointF centre((x + 0.5) / scale, (y + 0.5) / scale);
                if (centre.x() >= band.left() && centre.x() < band.right() && centre.y() >= band.top() &&
                    centre.y() < band.bottom()) {
                    ++counts[static_cast<std::size_t>(y * width + x)];
                }
            }
        }
    }
    return counts;
}

bool onWholePixels(double value, double scale) { return std::abs(value * scale - std::round(value * scale)) < 1e-9; }

TEST(DrawingBands, AFrameCoversItsEdgesOnceAndLeavesTheInsideClear) {
    struct Case {
        const char* name;
        QRectF plate;
        double corner;
        double edge;
        double scale;
        bool whole;
    };
    const Case cases[] = {
        {"card", QRectF(30, 30, 200, 100), 31.6, 2, 1, false},
        {"fractional plate at 2x", QRectF(30.25, 30.5, 180.6, 90.3), 22.4, 1.5, 2, false},
        {"glow deeper than its corner", QRectF(30, 30, 200, 100), 10, 20, 1, false},
        {"too small to have an inside", QRectF(30, 30, 60, 40), 21, 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF outer = c.plate.adjusted(-30, -30, 30, 30);
        const auto bands = DrawingBands::frame(outer, c.plate, c.corner, c.edge, c.scale);
        EXPECT_EQ(bands.size(), c.whole ? 1U : 8U);
        for (const QRectF& band : bands) {
            for (double value : {band.left(), band.top(), band.right(), band.bottom()}) {
                EXPECT_TRUE(onWholePixels(value, c.scale)) << value;
            }
        }
        const int width = static_cast<int>(std::ceil(outer.right() * c.scale)) + 2;
        const int height = static_cast<int>(std::ceil(outer.bottom() * c.scale)) + 2;
        const auto counts = coverCounts(bands, width, height, c.scale);
        const double corner = std::max(c.corner, c.edge);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QPointF centre((x + 0.5) / c.scale, (y + 0.5) / c.scale);
                const int count = counts[static_cast<std::size_t>(y * width + x)];
                ASSERT_LE(count, 1) << "shaded twice at " << x << "," << y;
                const bool inOuter = outer.contains(centre);
                const bool nearEdge = !c.plate.adjusted(c.edge, c.edge, -c.edge, -c.edge).contains(centre);
                const bool inCornerBlock =
                    (centre.x() < c.plate.left() + corner || centre.x() > c.plate.right() - corner) &&
                    (centre.y() < c.plate.top() + corner || centre.y() > c.plate.bottom() - corner);
                if (inOuter && (nearEdge || inCornerBlock)) {
                    ASSERT_EQ(count, 1) << "left out at " << x << "," << y;
                }
                if (!c.whole && c.plate.adjusted(corner + 1, corner + 1, -corner - 1, -corner - 1).contains(centre)) {
                    ASSERT_EQ(count, 0) << "inside shaded at " << x << "," << y;
                }
            }
        }
    }
}

// Every pixel that `drawing` paints lies in one of its bands, and some of the item is left out.
void expectBandsHoldThePicture(const BandedDrawing& drawing, bool someLeftOut) {
    const QImage picture = drawing.picture();
    ASSERT_FALSE(picture.isNull());
    const auto bands = drawing.bands();
    const auto counts = coverCounts(bands, picture.width(), picture.height(), 1);
    int painted = 0;
    int shown = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int count = counts[static_cast<std::size_t>(y * picture.width() + x)];
            ASSERT_LE(count, 1) << "shaded twice at " << x << "," << y;
            shown += count;
            if (qAlpha(picture.pixel(x, y)) == 0) continue;
            ++painted;
            ASSERT_EQ(count, 1) << "painted but not shown at " << x << "," << y;
        }
    }
    EXPECT_GT(painted, 0);
    if (someLeftOut) {
        EXPECT_LT(shown, picture.width() * picture.height());
    }
}

TEST(DrawingBands, KitPlatesShowEveryPixelTheyPaint) {
    struct Case {
        const char* part;
        QSizeF plate;
        double radius;
        bool increaseContrast;
    };
    const Case cases[] = {
        {"plate", {240, 90}, 20, false},    {"outline", {240, 90}, 20, false},    {"outline", {240, 90}, 20, true},
        {"plate", {41.5, 37.3}, 14, false}, {"outline", {41.5, 37.3}, 14, false}, {"outline", {300, 200}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + std::to_string(c.plate.width()) + "x" +
                     std::to_string(c.plate.height()) + " r" + std::to_string(c.radius));
        PlateDrawing plate;
        plate.setSize(c.plate + QSizeF(2 * plate.margin(), 2 * plate.margin()));
        plate.setPart(QString::fromLatin1(c.part));
        plate.setRadius(c.radius);
        plate.setIncreaseContrast(c.increaseContrast);
        expectBandsHoldThePicture(plate, c.plate.width() > 100);
    }
}

TEST(DrawingBands, GlowOutlinesShowEveryPixelTheyPaint) {
    struct Case {
        const char* part;
        bool active;
        QSizeF plate;
        bool someLeftOut;
    };
    const Case cases[] = {
        {"plate", false, {160, 40}, true},
        {"outline", false, {160, 40}, true},
        {"outline", true, {160, 40}, false},
        {"outline", true, {260, 160}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.active ? " active " : " ") + std::to_string(c.plate.width()));
        GlowOutlineDrawing outline;
        outline.setSize(c.plate + QSizeF(2 * outline.margin(), 2 * outline.margin()));
        outline.setPart(QString::fromLatin1(c.part));
        outline.setActive(c.active);
        outline.setRadius(20);
        expectBandsHoldThePicture(outline, c.someLeftOut);
    }
}

}  // namespace
}  // namespace sentora
