/*
 * Compares the rectangles a drawing is split into with the pixels it should fill. Bands are turned
 * into per-pixel cover counts, where 0 means left out, 1 shown and 2 or more shaded twice; the
 * frame, hole and picture tests judge by those counts. The backdrop test instead rebuilds row
 * colours from gradient bands and compares them with the source picture. For plates and glow
 * outlines, a shared helper asks one drawing for both its picture and its bands, so the two
 * describe the same settings.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/BackdropTint.h"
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
                // Left and top are inclusive, right and bottom exclusive, so a pixel centre on the
                // line shared by two touching bands counts once, not twice.
                if (centre.x() >= band.left() && centre.x() < band.right() && centre.y() >= band.top() &&
                    centre.y() < band.bottom()) {
                    ++counts[static_cast<std::size_t>(y * width + x)];
                }
            }
        }
    }
    return counts;
}

// The tolerance takes up floating-point error: 30.25 at scale 2 is 60.5 pixels and fails, 30.5 is
// 61 and passes.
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
        // For the fractional plate the outer left side lies at 0.25 points, half a pixel at 2x, so
        // its bands have to be snapped to pass the whole-pixel check.
        const QRectF outer = c.plate.adjusted(-30, -30, 30, 30);
        const auto bands = DrawingBands::frame(outer, c.plate, c.corner, c.edge, c.scale);
        // A 60 by 40 plate with corners of 21 has no inside, as 2 * 21 exceeds 40, so one band
        // covers it whole.
        EXPECT_EQ(bands.size(), c.whole ? 1U : 8U);
        for (const QRectF& band : bands) {
            for (double value : {band.left(), band.top(), band.right(), band.bottom()}) {
                EXPECT_TRUE(onWholePixels(value, c.scale)) << value;
            }
        }
        // Two spare pixels to the right and below keep bands snapped outwards within the grid, so
        // overlaps there are seen too.
        const int width = static_cast<int>(std::ceil(outer.right() * c.scale)) + 2;
        const int height = static_cast<int>(std::ceil(outer.bottom() * c.scale)) + 2;
        const auto counts = coverCounts(bands, width, height, c.scale);
        // A glow deeper than the corner sets the block size: corner 10 and edge 20 give blocks of
        // 20.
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
                // One extra point of inset leaves room for inner edges that were moved to whole
                // pixels.
                if (!c.whole && c.plate.adjusted(corner + 1, corner + 1, -corner - 1, -corner - 1).contains(centre)) {
                    ASSERT_EQ(count, 0) << "inside shaded at " << x << "," << y;
                }
            }
        }
    }
}

TEST(DrawingBands, ARectangleLessHolesCoversTheRestOnce) {
    const QRectF whole(0, 0, 120, 80);
    // The first two holes overlap, the third runs past the lower right corner and the fourth lies
    // wholly outside, so overlap and clipping are both put to the test.
    const std::vector<QRectF> holes{{10, 10, 40, 30}, {30, 20, 40, 40}, {100, 60, 50, 50}, {200, 0, 10, 10}};
    const auto rest = DrawingBands::without(whole, holes);
    const auto counts = coverCounts(rest, 120, 80, 1);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const bool inHole = std::ranges::any_of(holes, [&](const QRectF& hole) { return hole.contains(centre); });
            ASSERT_EQ(counts[static_cast<std::size_t>(y * 120 + x)], inHole ? 0 : 1) << x << "," << y;
        }
    }
    EXPECT_EQ(DrawingBands::without(whole, {}), std::vector<QRectF>{whole});
}

// A plate's picture where each row is one colour comes back as bands whose colours match every
// row within a step; a picture that changes along a row has none.
TEST(BackdropTint, RowsOfOneColourBecomeEvenBands) {
    QImage picture(40, 60, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 60; ++y) {
        // A sheen fading over the first 30 rows, then a flat fill, with a noisy step at row 45.
        const int alpha = y < 30 ? 200 - 3 * y : (y == 45 ? 113 : 110);
        // Every seventh pixel is one blue level higher, which still has to count as one colour.
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgba(alpha / 4, alpha / 4, alpha / 2 + (x % 7 == 3), alpha));
    }
    const auto bands = tintOf(picture, QRect(0, 0, 40, 60), 2);
    ASSERT_TRUE(bands.has_value());
    // A band per row would pass the colour check below too; the limit makes sure rows are merged.
    EXPECT_LE(bands->size(), 5U);
    EXPECT_DOUBLE_EQ(bands->front().top, 0);
    // Band positions are in points: 60 rows at 2 pixels per point end at 30.
    EXPECT_DOUBLE_EQ(bands->back().bottom, 30);
    // Each row's centre, as the renderer interpolates the band's colours there.
    for (int y = 0; y < 60; ++y) {
        const double point = (y + 0.5) / 2;
        const auto band =
            std::ranges::find_if(*bands, [&](const TintBand& b) { return point >= b.top && point < b.bottom; });
        ASSERT_NE(band, bands->end()) << y;
        // Runs from 0 at the band's top towards 1 at its bottom; the match above guarantees a
        // height greater than zero, so the division holds.
        const double share = (point - band->top) / (band->bottom - band->top);
        const double alpha = qAlpha(band->topColour) + (qAlpha(band->bottomColour) - qAlpha(band->topColour)) * share;
        // Row 45 with alpha 113 lies 3 above its neighbours, so a flat 110 across it would miss
        // this tolerance.
        EXPECT_NEAR(alpha, qAlpha(picture.pixel(0, y)), 1.5) << y;
    }

    // One clear pixel makes row 10 vary along its length, and that alone has to withhold the bands
    // for the whole area.
    picture.setPixel(20, 10, qRgba(0, 0, 0, 0));
    EXPECT_FALSE(tintOf(picture, QRect(0, 0, 40, 60), 2).has_value());
    EXPECT_TRUE(tintOf(picture, QRect(0, 20, 40, 40), 2).has_value()) << "the odd row left out";
}

// Every pixel that `drawing` paints lies in one of its bands, and some of the item is left out.
void expectBandsHoldThePicture(const BandedDrawing& drawing, bool someLeftOut) {
    const QImage picture = drawing.picture();
    // A failed ASSERT leaves this helper only, not the test that called it; the caller's loop goes
    // on with its next case.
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
    // A wholly clear picture would pass the loop above without testing anything.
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
        // The item is the plate plus its margin on both sides, so the sizes in the table are those
        // of the plate itself.
        plate.setSize(c.plate + QSizeF(2 * plate.margin(), 2 * plate.margin()));
        plate.setPart(QString::fromLatin1(c.part));
        plate.setRadius(c.radius);
        plate.setIncreaseContrast(c.increaseContrast);
        // The 41.5 wide plates are not required to leave pixels out; the 240 and 300 wide ones
        // are.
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
    // The active outline must leave pixels out at 260 by 160 but is not held to that at 160 by 40.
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
