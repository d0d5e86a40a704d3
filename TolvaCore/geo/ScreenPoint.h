#pragma once

namespace tolva {

// A point in view coordinates: x grows to the right, y downward.
struct ScreenPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

}  // namespace tolva
