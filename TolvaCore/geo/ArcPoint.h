#pragma once

#include <vector>

#include "geo/Coord.h"

namespace tolva {

// A point of a connection arc drawn above the globe. Angles are radians; `alt` is the height
// above the ground as a fraction of the globe's radius.
struct ArcPoint {
    double lat = 0;
    double lon = 0;
    double alt = 0;

    // The great circle from `from` to `to` (degrees) in `segments` pieces (at least one):
    // segments + 1 points that start and end on the ground and rise halfway, higher for places
    // farther apart.
    static std::vector<ArcPoint> greatCircle(Coord from, Coord to, int segments);

    friend bool operator==(const ArcPoint&, const ArcPoint&) = default;
};

}  // namespace tolva
