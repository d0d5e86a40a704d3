#pragma once

#include <functional>

#include "foundation/Hashing.h"
#include "json/JSON.h"

namespace tolva {

// A point on the globe, in degrees.
struct Coord {
    double lat = 0;
    double lon = 0;

    // Floating-point equality: a NaN equals nothing, +0 equals -0.
    friend bool operator==(const Coord&, const Coord&) = default;
};

TOLVA_JSON_DECLARE_CODING(Coord);

}  // namespace tolva

template <>
struct std::hash<tolva::Coord> {
    std::size_t operator()(const tolva::Coord& coord) const noexcept {
        // +0 and -0 are equal, so they must hash alike.
        std::size_t seed = 0;
        tolva::hashCombine(seed, coord.lat == 0 ? 0.0 : coord.lat);
        tolva::hashCombine(seed, coord.lon == 0 ? 0.0 : coord.lon);
        return seed;
    }
};
