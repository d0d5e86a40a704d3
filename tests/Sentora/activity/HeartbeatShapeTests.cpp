/*
 * Checks how a minute of byte and block counts, one pair a second, becomes the geometry of a small
 * heartbeat line. The helper fills a Heartbeat from the oldest second to the newest, and
 * HeartbeatShape::of scales it to a width and height as points, curve segments, block ticks, a
 * live dot and a spoken label. Smaller y is higher up, so a spike rises from the baseline at 0.58
 * of the height towards 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "activity/HeartbeatShape.h"

namespace sentora {
namespace {

// A minute whose seconds are set as given (index 0 the oldest), the rest quiet.
Heartbeat minute(const std::vector<std::tuple<std::size_t, std::uint64_t, std::uint64_t>>& seconds) {
    std::array<std::uint64_t, 60> bytes{};
    std::array<std::uint64_t, 60> blocks{};
    for (const auto& [second, b, k] : seconds) {
        bytes[second] = b;
        blocks[second] = k;
    }
    Heartbeat heartbeat;
    // Order matters: the last push, index 59, becomes the latest second, which decides the live
    // dot.
    for (std::size_t i = 0; i < 60; ++i) heartbeat.push(bytes[i], blocks[i]);
    return heartbeat;
}

TEST(HeartbeatShape, QuietWithoutAHeartbeatOrWithoutAnything) {
    const Heartbeat silent = minute({});
    // The cast gives both list elements one pointer type; a bare nullptr would leave the list's
    // type undeducible.
    for (const Heartbeat* heartbeat : {static_cast<const Heartbeat*>(nullptr), &silent}) {
        const HeartbeatShape shape = HeartbeatShape::of(heartbeat, 90, 22);
        EXPECT_TRUE(shape.quiet);
        EXPECT_TRUE(shape.points.empty());
        EXPECT_DOUBLE_EQ(shape.baseline, 0.58 * 22);
        EXPECT_EQ(shape.accessibilityLabel(), "Quiet for the last minute");
    }
}

TEST(HeartbeatShape, LevelsAreLogarithmicBetweenAFloorAndTheTop) {
    EXPECT_EQ(HeartbeatShape::level(0), 0);
    EXPECT_EQ(HeartbeatShape::level(1), 0.12);
    EXPECT_EQ(HeartbeatShape::level(6), 0.12);
    // 7 is the first whole count above the floor: log10(7) / 7 is about 0.121, while log10(6) / 7
    // is about 0.111 and is lifted to 0.12.
    EXPECT_DOUBLE_EQ(HeartbeatShape::level(7), std::log10(7.0) / 7);
    EXPECT_EQ(HeartbeatShape::level(10'000'000), 1);
    EXPECT_EQ(HeartbeatShape::level(UINT64_MAX), 1);
}

TEST(HeartbeatShape, PointsPairSecondsAndSpanTheWidth) {
    const double w = 90, h = 22, y0 = 0.58 * h;
    // The same bytes in either second of a pair draw the same point.
    const Heartbeat first = minute({{4, 10'000'000, 0}});
    const Heartbeat second = minute({{5, 10'000'000, 0}});
    const HeartbeatShape early = HeartbeatShape::of(&first, w, h);
    const HeartbeatShape late = HeartbeatShape::of(&second, w, h);
    ASSERT_EQ(early.points.size(), 30u);
    EXPECT_EQ(early.points, late.points);
    // Seconds 4 and 5 both fall into point 4 / 2 = 2. Thirty points leave 29 gaps, so x is 2 * 90
    // / 29, about 6.2; a full level stops 1.5 below the top edge.
    EXPECT_EQ(early.points[2], (HeartbeatShape::Point{2 * w / 29, 1.5}));
    EXPECT_EQ(early.points[0], (HeartbeatShape::Point{0, y0}));
    EXPECT_EQ(early.points[29].x, w);
    EXPECT_EQ(early.segments.size(), 29u);
    EXPECT_EQ(early.segments.back().end, early.points[29]);
    // The neighbours of a spike would pull control points under the baseline: they are held at it.
    for (const auto& segment : early.segments) {
        EXPECT_LE(segment.control1.y, y0);
        EXPECT_LE(segment.control2.y, y0);
    }
    EXPECT_FALSE(early.liveDot);  // nothing in the last second
    EXPECT_EQ(early.accessibilityLabel(), "Active 1 of the last 60 seconds");
}

TEST(HeartbeatShape, BlockedAttemptsTickEvenWithoutBytesAndTurnTheLiveDotRed) {
    const double w = 60, h = 20;
    const Heartbeat heartbeat = minute({{0, 0, 1}, {30, 0, 1}, {59, 0, 1}});
    const HeartbeatShape shape = HeartbeatShape::of(&heartbeat, w, h);
    EXPECT_FALSE(shape.quiet);
    for (const auto& point : shape.points) EXPECT_DOUBLE_EQ(point.y, shape.baseline);
    // At a width of 60 a tick's x equals its second, so ticks keep single seconds apart where the
    // points pair them.
    EXPECT_EQ(shape.blockedTicks, (std::vector<double>{0, 30, 59}));
    ASSERT_TRUE(shape.liveDot);
    EXPECT_TRUE(shape.liveDot->blocked);
    // The dot's centre stays 2 inside the right edge, here at x = 58, though the last point lies
    // at 60.
    EXPECT_EQ(shape.liveDot->centre, (HeartbeatShape::Point{w - 2, shape.baseline}));
    EXPECT_EQ(shape.accessibilityLabel(), "Active 0 of the last 60 seconds, 3 blocked");

    const Heartbeat live = minute({{59, 500, 0}});
    const HeartbeatShape moving = HeartbeatShape::of(&live, w, h);
    ASSERT_TRUE(moving.liveDot);
    EXPECT_FALSE(moving.liveDot->blocked);
    EXPECT_EQ(moving.liveDot->centre.y, moving.points[29].y);
}

}  // namespace
}  // namespace sentora
