#include <gtest/gtest.h>

#include <vector>

#include "kit/TrendLine.h"

namespace sentora {
namespace {

void expectPoints(const std::vector<QPointF>& actual, const std::vector<QPointF>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-9) << i;
    }
}

TEST(TrendLine, PointsSpreadEdgeToEdgeAndRiseToNineTenthsOfTheHeight) {
    struct Case {
        std::vector<double> values;
        std::vector<QPointF> points;
    };
    const Case cases[] = {
        {{0, 5, 10}, {{0, 27}, {50, 14.4}, {100, 1.8}}},
        // A peak below 1 counts as 1: small values stay low.
        {{0.2, 0.5}, {{0, 27 - 0.9 * 28 * 0.2}, {100, 27 - 0.9 * 28 * 0.5}}},
        {{0, 0}, {{0, 27}, {100, 27}}},
        // Negative values fall below the baseline; nothing is clamped.
        {{-5, 10}, {{0, 27 + 12.6}, {100, 1.8}}},
        {{}, {}},
        {{7}, {}},
    };
    for (const auto& c : cases) expectPoints(TrendLine::points(c.values, 100, 28), c.points);
}

TEST(TrendLine, SmoothPathPassesThroughTheEndsAndTheMidpointsOnly) {
    const std::vector<QPointF> points{{0, 27}, {50, 1}, {100, 27}};
    const QPainterPath path = TrendLine::smoothPath(points);
    EXPECT_EQ(path.pointAtPercent(0), points.front());
    EXPECT_EQ(path.currentPosition(), points.back());
    // The curve turns at the middle point without reaching it: it stays below the peak.
    EXPECT_GT(path.boundingRect().top(), 1.0 + 1e-6);
    // Each segment ends at the midpoint of its neighbours.
    bool passesMidpoint = false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        if (element.type == QPainterPath::MoveToElement || element.type == QPainterPath::LineToElement) continue;
        if (QPointF(element) == QPointF(25, 14) || QPointF(element) == QPointF(75, 14)) passesMidpoint = true;
    }
    EXPECT_TRUE(passesMidpoint);
    EXPECT_TRUE(TrendLine::smoothPath({}).isEmpty());
}

}  // namespace
}  // namespace sentora
