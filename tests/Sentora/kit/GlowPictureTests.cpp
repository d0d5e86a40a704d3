/*
 * Paints the drawing into an image and reads single pixels or summed alpha to check glow, shadow
 * and picture fitting. The item's size includes a margin that follows from the effect properties,
 * so the glow tests set those first, then size the item from the margin, then paint. Changing an
 * effect afterwards calls for sizing again.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QUrl>

#include "kit/GlowPicture.h"
#include "support/PaintedItem.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

// Alpha summed over the rows `from`…`to` (inclusive) of `image`.
int lightInRows(const QImage& image, int from, int to) {
    int light = 0;
    for (int y = from; y <= to; ++y) {
        for (int x = 0; x < image.width(); ++x) light += qAlpha(image.pixel(x, y));
    }
    return light;
}

// A drawing of a frame of `edge` points, with the room its margin asks for round it.
void sizeToFrame(GlowPicture& drawing, double edge) {
    // Reads the margin as it is now, so call this after setting the glow and shadow properties.
    drawing.setSize({edge + 2 * drawing.margin(), edge + 2 * drawing.margin()});
}

TEST(GlowPicture, ADiscGlowsBeyondItsFrameInTheGlowColourOnlyWithEffects) {
    GlowPicture drawing;
    drawing.setProperty("fill", QColor(Qt::yellow));
    drawing.setProperty("glowColor", QColor(Qt::red));
    drawing.setProperty("glowRadius", 4.0);
    EXPECT_EQ(drawing.margin(), 4);
    sizeToFrame(drawing, 8);
    // The image is 8 + 2 * 4 = 16 wide, with the disc from 4 to 12 and its centre at 8; x = 2 lies
    // in the margin.
    const QImage glowing = painted(drawing);
    EXPECT_EQ(glowing.pixel(8, 8), qRgba(255, 255, 0, 255)) << "the disc, over its glow";
    const QColor beside = glowing.pixelColor(2, 8);
    EXPECT_GT(beside.alpha(), 0);
    EXPECT_EQ(beside.green(), 0) << "the glow's red, not the disc's yellow";
    EXPECT_EQ(glowing.pixelColor(0, 0).alpha(), 0) << "nothing further than the radius from the disc";

    drawing.setProperty("effects", false);
    EXPECT_EQ(drawing.margin(), 0) << "no room kept for a glow not drawn";
    sizeToFrame(drawing, 8);
    const QImage plain = painted(drawing);
    EXPECT_EQ(plain.pixel(4, 4), qRgba(255, 255, 0, 255));
    EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 0) << "the disc's round edge leaves the corner clear";
}

TEST(GlowPicture, TheShadowFallsBelowAndAGlowInFrameStaysInside) {
    GlowPicture drawing;
    drawing.setProperty("fill", QColor(Qt::white));
    drawing.setProperty("glowColor", QColor(Qt::blue));
    drawing.setProperty("glowRadius", 6.0);
    drawing.setProperty("glowInFrame", true);
    drawing.setProperty("shadowColor", QColor(0, 0, 0, 128));
    drawing.setProperty("shadowRadius", 3.0);
    drawing.setProperty("shadowOffset", QPointF(0, 4));
    const int margin = static_cast<int>(drawing.margin());
    EXPECT_EQ(margin, 7) << "the shadow's radius and offset; the glow keeps inside";
    sizeToFrame(drawing, 20);
    const QImage image = painted(drawing);
    // The image is 20 + 2 * 7 = 34 high, so the margin below is rows 27 to 33 and the one above
    // rows 0 to 6.
    const int below = lightInRows(image, image.height() - margin, image.height() - 1);
    const int above = lightInRows(image, 0, margin - 1);
    EXPECT_GT(below, 2 * above);
    for (int y = 0; y < image.height(); ++y) {
        // A blue glow leaking out of the frame would raise blue here; the black shadow does not.
        for (int x = 0; x < margin; ++x) ASSERT_LT(qBlue(image.pixel(x, y)), 8) << "only shadow left of the frame";
    }
}

TEST(GlowPicture, APictureFileIsFittedAndCentredInTheFrame) {
    tolva::testing::TemporaryFolder folder;
    QImage wide(40, 20, QImage::Format_ARGB32_Premultiplied);
    wide.fill(QColor(0, 200, 0));
    const QString path = QString::fromStdString((folder / "wide.png").string());
    ASSERT_TRUE(wide.save(path));
    GlowPicture drawing;
    drawing.setProperty("source", QUrl::fromLocalFile(path));
    drawing.setSize({30, 30});
    // Fitted to 30 wide, the 40 by 20 picture is 15 high and centred, so it fills about rows 7 to
    // 22 and leaves row 3 clear.
    const QImage image = painted(drawing);
    EXPECT_EQ(image.pixel(15, 15), qRgba(0, 200, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(15, 3)), 0) << "above the fitted picture";
    EXPECT_EQ(image.pixel(1, 15), qRgba(0, 200, 0, 255)) << "as wide as the frame";
}

}  // namespace
}  // namespace sentora
