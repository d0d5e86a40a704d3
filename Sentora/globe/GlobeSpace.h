#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geo/Coord.h"
#include "geo/Ortho.h"

namespace sentora {

// A point in the globe's own space, which turns with it: x towards latitude 0 longitude 0, y
// towards longitude 90° east, z towards the north pole, in globe radii from the centre (1 on the
// ground).
struct SpacePoint {
    double x = 0;
    double y = 0;
    double z = 0;

    // The place at `lat`, `lon` (radians), `height` above the ground as a fraction of the radius.
    static SpacePoint at(double lat, double lon, double height = 0);
};

// The points of a connection's arc in space (tolva::ArcPoint::greatCircle's, with their heights),
// worked out once per arc so that a frame only turns them.
using ArcPath = std::vector<SpacePoint>;
std::shared_ptr<const ArcPath> arcPath(tolva::Coord from, tolva::Coord to, int segments);

// A view's turn of the globe with its sines and cosines worked out once, so that projecting the
// thousands of points of a frame takes a few multiplications each. It gives what tolva::Ortho
// gives for the same places, to rounding.
class ViewRotation {
public:
    explicit ViewRotation(const tolva::Ortho& ortho);

    // The point in the view's frame, as tolva::Ortho::rotate's: z towards the viewer.
    tolva::Ortho::Vector turn(const SpacePoint& p) const {
        const double towardsView = p.x * cosLon0_ + p.y * sinLon0_;
        return {p.y * cosLon0_ - p.x * sinLon0_, p.z * cosLat0_ - towardsView * sinLat0_,
                towardsView * cosLat0_ + p.z * sinLat0_};
    }
    // Where tolva::Ortho::project puts the point's place and height on screen, or none where the
    // globe hides it.
    std::optional<tolva::ScreenPoint> project(const SpacePoint& p) const;

private:
    tolva::Ortho ortho_;
    double sinLat0_, cosLat0_, sinLon0_, cosLon0_;
};

}  // namespace sentora
