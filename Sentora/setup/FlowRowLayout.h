#pragma once

#include <optional>
#include <span>
#include <vector>

namespace sentora {

// A row of items that wraps onto more rows, `spacing` apart both ways. An item moves to a new
// row when it and the gap before it do not fit; an item wider than the row stays on a row that
// is still empty, and the next item starts a new one.
namespace FlowRowLayout {

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The width asked for when none is proposed.
inline constexpr double defaultWidth = 600;

// The room the items need in `proposedWidth`: that width, and the height of every row.
Size size(std::span<const Size> items, std::optional<double> proposedWidth, double spacing);
// The top-left corner of each item in bounds starting at `left`, `top` and ending at `right`.
std::vector<Point> place(std::span<const Size> items, double left, double top, double right, double spacing);

}  // namespace FlowRowLayout

}  // namespace sentora
