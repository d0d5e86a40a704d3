/*
 * Measures and places wrapped rows in two separate walks that follow the same rule for breaking a
 * row. A change to the rule in one must be made in the other, or the height reported will not
 * match where the items end up.
 */
#include "setup/FlowRowLayout.h"

#include <algorithm>

namespace sentora::FlowRowLayout {

Size size(std::span<const Size> items, std::optional<double> proposedWidth, double spacing) {
    const double width = proposedWidth.value_or(defaultWidth);
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (const auto& item : items) {
        // With width 100, spacing 10 and items 60, 30 and 40 wide, all 20 high, the second ends at
        // 70 + 30 = 100 and fits. The third would reach 110 + 40, so it starts a row at y = 30,
        // and the total height is 50.
        if (x + item.width > width && x > 0) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += item.width + spacing;
        rowHeight = std::max(rowHeight, item.height);
    }
    // The last row is never closed by a wrap, so its height is added here. No items give a height
    // of 0.
    return {width, y + rowHeight};
}

std::vector<Point> place(std::span<const Size> items, double left, double top, double right, double spacing) {
    std::vector<Point> corners;
    corners.reserve(items.size());
    double x = left;
    double y = top;
    double rowHeight = 0;
    for (const auto& item : items) {
        // Comparing with left, not 0, recognises an empty row wherever the bounds begin.
        if (x + item.width > right && x > left) {
            x = left;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        corners.push_back({x, y});
        x += item.width + spacing;
        rowHeight = std::max(rowHeight, item.height);
    }
    return corners;
}

}  // namespace sentora::FlowRowLayout
