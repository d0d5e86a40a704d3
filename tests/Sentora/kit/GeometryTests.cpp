/*
 * Pins the numbers behind the kit's shapes. Points just inside an edge or near a corner probe the
 * rounded path, and sizes on both sides of a threshold probe the tile and icon measures.
 */
#include <gtest/gtest.h>

#include "kit/ContinuousCorners.h"
#include "kit/GlassIconDrawing.h"
#include "kit/TileMeasures.h"

namespace sentora {
namespace {

TEST(ContinuousCorners, RoundsEachCornerInsideTheRectangle) {
    const QRectF rect(10, 20, 100, 60);
    const auto path = ContinuousCorners::path(rect, 10);
    EXPECT_EQ(path.boundingRect(), rect);
    // The edges are straight beyond the corners' reach, the corners themselves cut off.
    for (const QPointF inside : {QPointF(60, 20.01), QPointF(10.01, 50), QPointF(60, 79.99), QPointF(109.99, 50)}) {
        EXPECT_TRUE(path.contains(inside)) << inside.x() << "," << inside.y();
    }
    // Even a circular corner leaves these out: (11, 21) is about 12.7 from the arc's centre at
    // (20, 30), more than the radius of 10.
    for (const QPointF corner : {QPointF(11, 21), QPointF(109, 21), QPointF(109, 79), QPointF(11, 79)}) {
        EXPECT_FALSE(path.contains(corner)) << corner.x() << "," << corner.y();
    }
    // The curve starts 1.53 radii from the corner: a circular corner would already be straight here.
    EXPECT_FALSE(path.contains(QPointF(10 + 12, 20.02)));
}

TEST(ContinuousCorners, SquareAtRadiusZeroAndCircularWhereCornersWouldMeet) {
    const QRectF rect(0, 0, 40, 20);
    EXPECT_TRUE(ContinuousCorners::path(rect, 0).contains(QPointF(0.1, 0.1)));
    // A radius of half the height leaves no room for the longer curve, which would need 15.3
    // points per corner out of a height of 20.
    const auto capsule = ContinuousCorners::path(rect, 10);
    EXPECT_EQ(capsule.boundingRect(), rect);
    EXPECT_TRUE(capsule.contains(QPointF(20, 0.1)));
    EXPECT_FALSE(capsule.contains(QPointF(1, 1)));
    EXPECT_TRUE(capsule.contains(QPointF(10, 10)));
}

TEST(TileMeasures, LargeFromFortyPointsWithTheRimLineNeverThinnerThanThreeQuarters) {
    struct Case {
        double size;
        bool large;
        double rimDepth;
        double rimLine;
        double topLight;
    };
    for (const auto& c : {Case{39.9, false, 0.035, 0.75, 0}, Case{40, true, 0.045, 0.75, 0.25},
                          Case{20, false, 0.035, 0.75, 0}, Case{96, true, 0.045, 1.728, 0.25}}) {
        const TileMeasures m{c.size};
        EXPECT_EQ(m.large(), c.large) << c.size;
        EXPECT_EQ(m.gloss(), c.large) << c.size;
        EXPECT_DOUBLE_EQ(m.rimDepth(), c.rimDepth) << c.size;
        // The expected widths fit 0.018 of the size with a floor of 0.75: 96 gives 1.728, while 40
        // would give 0.72 and is raised.
        EXPECT_DOUBLE_EQ(m.rimLineWidth(), c.rimLine) << c.size;
        EXPECT_DOUBLE_EQ(m.glyphTopLightOpacity(), c.topLight) << c.size;
    }
    // The view is taller than the tile by the rim depth: 96 * 1.045 = 100.32 and 20 * 1.035 =
    // 20.7.
    EXPECT_DOUBLE_EQ(TileMeasures{96}.viewHeight(), 100.32);
    EXPECT_DOUBLE_EQ(TileMeasures{20}.viewHeight(), 20.7);
}

TEST(GlassIconDrawing, RimNeverThinnerThanFourFifthsOfAPoint) {
    // A share of 0.035 gives 1.12 at 32 but 0.7 at 20, where the floor of 0.8 applies.
    EXPECT_DOUBLE_EQ(GlassIconDrawing::rimWidth(20), 0.8);
    EXPECT_DOUBLE_EQ(GlassIconDrawing::rimWidth(32), 1.12);
}

}  // namespace
}  // namespace sentora
