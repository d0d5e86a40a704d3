#pragma once

#include <optional>

#include "geo/ScreenPoint.h"

namespace tolva {

// The globe as seen on screen: an orthographic projection centred on one place, with its inverse.
// Angles are radians. Projecting allocates nothing, so the renderer may call it for every dot of
// every frame.
struct Ortho {
    double lat0 = 0;    // latitude of the point that faces the viewer
    double lon0 = 0;    // longitude of that point
    double radius = 1;  // radius of the globe's disc, in view points
    ScreenPoint center;

    // A place in the view frame: z is 1 facing the viewer, 0 on the rim, negative behind.
    struct Vector {
        double x = 0;
        double y = 0;
        double z = 0;
    };
    struct Projection {
        bool visible = false;
        ScreenPoint point;
        double depth = 0;
    };
    struct Place {
        double lat = 0;
        double lon = 0;
    };

    // `height` is the height above the ground as a fraction of the radius. A raised point behind
    // the globe is visible where it sticks out beyond the disc's rim.
    Projection project(double lat, double lon, double height = 0) const;
    // The ground place under a screen point, or nothing outside the disc (the rim is inside).
    std::optional<Place> unproject(ScreenPoint point) const;
    Vector rotate(double lat, double lon) const;

    // The angle brought into -π…π (π stays π).
    static double wrapLongitude(double angle);
};

}  // namespace tolva
