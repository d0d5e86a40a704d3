#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

#include "kit/RectangleGlow.h"

namespace sentora {
namespace {

// The glow reaches its radius and corner radius past the rectangle, a corner radius no larger
// than the effect draws: half the shorter side plus the glow.
TEST(RectangleGlow, ItsAreaIsTheRectangleGrownByTheGlowAndItsCorner) {
    RectangleGlow glow;
    glow.setSize({100, 40});
    glow.setProperty("glowRadius", 4.0);
    glow.setProperty("cornerRadius", 10.0);
    EXPECT_EQ(glow.glowArea(), QRectF(-14, -14, 128, 68));
    glow.setProperty("cornerRadius", 60.0);
    EXPECT_EQ(glow.glowArea(), QRectF(-28, -28, 156, 96)) << "the corner held to 20 + 4";
}

// A button binds its corner radius to its glow's radius: changing the glow must not tell that
// binding that the corner changed too, or the binding would loop.
TEST(RectangleGlow, EachPropertyTellsOnlyItsOwnChange) {
    RectangleGlow glow;
    const QMetaObject& type = *glow.metaObject();
    const QMetaProperty corner = type.property(type.indexOfProperty("cornerRadius"));
    QSignalSpy cornerChanges(&glow, corner.notifySignal());
    for (const char* other : {"glowRadius", "spread"}) glow.setProperty(other, 3.0);
    glow.setProperty("color", QColor(Qt::red));
    EXPECT_EQ(cornerChanges.count(), 0);
    glow.setProperty("cornerRadius", 9.0);
    EXPECT_EQ(cornerChanges.count(), 1);
}

// Full colour (premultiplied) over the rectangle's middle, none at the area's corners, fading
// steadily outwards; a wider spread keeps more of the area at full colour.
TEST(RectangleGlow, TheColourFadesFromTheMiddleToTheAreasEdgeAndSpreadWidensIt) {
    RectangleGlow glow;
    glow.setSize({100, 40});
    glow.setProperty("color", QColor(200, 100, 0, 128));
    glow.setProperty("glowRadius", 6.0);
    glow.setProperty("cornerRadius", 10.0);
    const QImage picture = glow.picture(1.0);
    ASSERT_EQ(picture.size(), QSize(132, 72));
    const QRgb middle = picture.pixel(66, 36);
    EXPECT_EQ(qAlpha(middle), 128);
    EXPECT_EQ(qRed(middle), 100) << "premultiplied";
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(131, 71)), 0);
    int previous = 0;
    for (int x = 0; x <= 66; ++x) {
        const int alpha = qAlpha(picture.pixel(x, 36));
        ASSERT_GE(alpha, previous) << "at " << x;
        previous = alpha;
    }
    EXPECT_GT(qAlpha(picture.pixel(8, 36)), 0) << "the glow shows past the rectangle";

    const auto fullShare = [](const QImage& image) {
        int full = 0;
        for (int x = 0; x < image.width(); ++x) full += qAlpha(image.pixel(x, image.height() / 2)) == 128;
        return full;
    };
    glow.setProperty("spread", 0.5);
    EXPECT_GT(fullShare(glow.picture(1.0)), fullShare(picture) + 4);
}

}  // namespace
}  // namespace sentora
