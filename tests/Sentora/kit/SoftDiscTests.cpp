#include <gtest/gtest.h>

#include <QImage>

#include "kit/SoftDisc.h"
#include "support/PaintedItem.h"

namespace sentora {
namespace {

// The disc's edge as FastBlur of radius 22 draws a disc of 93.5 points (the mascot stage's):
// measured on the effect, 45 % of its strength just outside the edge, a fifth 3 points out and
// a faint tail beyond.
TEST(SoftDisc, ItsEdgeFallsOffAsTheBlurEffectsDoes) {
    SoftDisc disc;
    disc.setProperty("color", QColor(0, 0, 255));
    disc.setProperty("blurRadius", 22.0);
    disc.setSize({93.5 + 44, 93.5 + 44});
    const QImage image = painted(disc);
    const int middle = image.height() / 2;
    const auto strength = [&](double fromEdge) {
        return qAlpha(image.pixel(static_cast<int>(22 - fromEdge), middle)) / 255.0;
    };
    EXPECT_NEAR(qAlpha(image.pixel(middle, middle)), 255, 1) << "the middle keeps the colour";
    EXPECT_EQ(image.pixel(middle, middle), qRgba(0, 0, 255, 255));
    EXPECT_NEAR(strength(0.5), 0.45, 0.04);
    EXPECT_NEAR(strength(3.5), 0.19, 0.04);
    EXPECT_GT(strength(10.5), 0.01) << "the tail";
    EXPECT_LT(strength(10.5), 0.08);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners stay clear";
}

}  // namespace
}  // namespace sentora
