/*
 * Picks the header's arrangement from measured widths and keeps the connection card inside its
 * frame.
 */
#include "worldmap/MapLayout.h"

#include <algorithm>

namespace sentora::MapLayout {

Header header(double width, double titleWidth, double toolbarWidth) {
    if (titleWidth + headerGap + toolbarWidth <= width) return Header::oneRow;
    if (toolbarWidth <= width) return Header::twoRows;
    return Header::compact;
}

QPointF cardTopLeft(QPointF anchor, QSizeF size) {
    // A tap at x 900 in a frame 1000 wide gives 914, held to 690.
    return {std::min(std::max(anchor.x() + 14, 8.0), size.width() - 310),
            std::min(std::max(anchor.y() - 40, 8.0), size.height() - 260)};
}

}  // namespace sentora::MapLayout
