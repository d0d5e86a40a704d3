#include <gtest/gtest.h>

#include <vector>

#include "setup/FlowRowLayout.h"

namespace sentora {
namespace {

using FlowRowLayout::Point;
using FlowRowLayout::Size;

TEST(FlowRowLayout, WrapsWhenAnItemAndTheGapBeforeItDoNotFit) {
    const std::vector<Size> three(3, Size{100, 20});
    struct Case {
        std::optional<double> width;
        std::vector<Size> items;
        Size size;
        std::vector<Point> corners;
    };
    const Case cases[] = {
        // 212 + 100 > 300: the third item starts a second row.
        {300, three, {300, 46}, {{0, 0}, {106, 0}, {0, 26}}},
        // 312 is not greater than 312: one row.
        {312, three, {312, 20}, {{0, 0}, {106, 0}, {212, 0}}},
        // Nothing: no height, and the width asked for (600 when none is).
        {300, {}, {300, 0}, {}},
        {std::nullopt, {}, {600, 0}, {}},
        // Wider than the row: alone on its first row, and the next item starts a new one.
        {300, {{400, 30}, {50, 10}}, {300, 46}, {{0, 0}, {0, 36}}},
        // Rows are as tall as their tallest item.
        {200, {{90, 10}, {90, 30}, {90, 12}}, {200, 48}, {{0, 0}, {96, 0}, {0, 36}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width.value_or(-1) << " wide, " << c.items.size() << " items");
        EXPECT_EQ(FlowRowLayout::size(c.items, c.width, 6), c.size);
        EXPECT_EQ(FlowRowLayout::place(c.items, 0, 0, c.width.value_or(600), 6), c.corners);
    }
}

TEST(FlowRowLayout, PlacesFromTheBoundsOrigin) {
    const std::vector<Size> three(3, Size{100, 20});
    const std::vector<Point> corners{{10, 5}, {116, 5}, {10, 31}};
    EXPECT_EQ(FlowRowLayout::place(three, 10, 5, 310, 6), corners);
}

}  // namespace
}  // namespace sentora
