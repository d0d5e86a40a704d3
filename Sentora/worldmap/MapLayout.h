#pragma once

#include <QPointF>
#include <QSizeF>

#include "foundation/RawValue.h"

namespace sentora {

// How the world map page lays out what moves with the window: the header's arrangement and
// where the connection card opens.
namespace MapLayout {

inline constexpr double cardWidth = 300;
inline constexpr double headerGap = 16;  // the least space between the title and the toolbar

// The header in one row, in two (title above toolbar), or in two with compact status chips.
enum class Header { oneRow, twoRows, compact };

// The first arrangement that fits `width`: one row when the title, the gap and the toolbar fit
// beside each other; two rows when the toolbar fits alone; else the compact toolbar.
Header header(double width, double titleWidth, double toolbarWidth);

// The connection card's top left for a tap at `anchor` in a frame of `size`: right of and a
// little above the tap, 8 points inside the top and left edges, clear of the right and bottom.
QPointF cardTopLeft(QPointF anchor, QSizeF size);

}  // namespace MapLayout

}  // namespace sentora

template <>
inline constexpr auto tolva::enumCases<sentora::MapLayout::Header> =
    std::to_array<tolva::EnumCase<sentora::MapLayout::Header>>({
        {sentora::MapLayout::Header::oneRow, "oneRow"},
        {sentora::MapLayout::Header::twoRows, "twoRows"},
        {sentora::MapLayout::Header::compact, "compact"},
    });
