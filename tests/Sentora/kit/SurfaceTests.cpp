/*
 * Checks two small value types by exact results: which points an orb takes as clicks, and how
 * three switches alter a plate's look.
 */
#include <gtest/gtest.h>

#include "kit/OrbGeometry.h"
#include "kit/PlateLook.h"

namespace sentora {
namespace {

TEST(OrbGeometry, ClicksCountAnywhereInTheCircleOfTheLargerFrame) {
    // A size of 36 gives a frame of 54, so the circle has radius 27 around (27, 27). The point (8,
    // 8) lies about 26.9 from the centre and just counts; (27, 54.5) lies 27.5 away and does not.
    const OrbGeometry orb{36};
    EXPECT_DOUBLE_EQ(orb.frame(), 54);
    for (const QPointF inside : {QPointF(27, 27), QPointF(27, 0.5), QPointF(53.5, 27), QPointF(8, 8)}) {
        EXPECT_TRUE(orb.hits(inside)) << inside.x() << "," << inside.y();
    }
    // The frame's corners lie outside the circle.
    for (const QPointF outside : {QPointF(1, 1), QPointF(53, 53), QPointF(27, 54.5)}) {
        EXPECT_FALSE(orb.hits(outside)) << outside.x() << "," << outside.y();
    }
}

TEST(PlateLook, EachSettingChangesOnlyItsOwnPart) {
    const auto plain = PlateLook::in(false, false, false);
    EXPECT_EQ(plain, (PlateLook{0.92, theme::white(0.08), 0.35}));
    EXPECT_EQ(PlateLook::in(true, false, false), (PlateLook{1.0, theme::white(0.08), 0.35}));
    EXPECT_EQ(PlateLook::in(false, true, false), (PlateLook{0.92, theme::strokeStrong, 0.35}));
    EXPECT_EQ(PlateLook::in(false, false, true), (PlateLook{0.92, theme::white(0.08), 0.25}));
}

}  // namespace
}  // namespace sentora
