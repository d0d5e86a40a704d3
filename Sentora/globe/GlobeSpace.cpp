/*
 * Turns places on the globe into points in space, and those into points on the screen. arcPath
 * does an arc's trigonometry once, and ViewRotation does a view's in its constructor, which leaves
 * plain arithmetic for each projected point.
 */
#include "globe/GlobeSpace.h"

#include <cmath>

#include "geo/ArcPoint.h"

namespace sentora {

SpacePoint SpacePoint::at(double lat, double lon, double height) {
    const double lift = 1 + height;
    return {lift * std::cos(lat) * std::cos(lon), lift * std::cos(lat) * std::sin(lon), lift * std::sin(lat)};
}

std::shared_ptr<const ArcPath> arcPath(tolva::Coord from, tolva::Coord to, int segments) {
    const std::vector<tolva::ArcPoint> places = tolva::ArcPoint::greatCircle(from, to, segments);
    auto path = std::make_shared<ArcPath>();
    path->reserve(places.size());
    for (const tolva::ArcPoint& place : places) path->push_back(SpacePoint::at(place.lat, place.lon, place.alt));
    return path;
}

// Keeps its own copy of the view, so a changed view needs a new ViewRotation.
ViewRotation::ViewRotation(const tolva::Ortho& ortho)
    : ortho_(ortho),
      sinLat0_(std::sin(ortho.lat0)),
      cosLat0_(std::cos(ortho.lat0)),
      sinLon0_(std::sin(ortho.lon0)),
      cosLon0_(std::cos(ortho.lon0)) {}

std::optional<tolva::ScreenPoint> ViewRotation::project(const SpacePoint& p) const {
    const tolva::Ortho::Vector v = turn(p);
    // A raised point behind the globe shows where it sticks out beyond the rim.
    if (!(v.z > 0) && !(v.x * v.x + v.y * v.y > 1)) return std::nullopt;
    // The view's y points up and the screen's down, hence the minus.
    return tolva::ScreenPoint{ortho_.center.x + v.x * ortho_.radius, ortho_.center.y - v.y * ortho_.radius};
}

}  // namespace sentora
