#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Hashing.h"
#include "geo/Coord.h"

// The cities of the airports whose codes content networks put in their server names, and the
// airport city nearest to a point.
namespace tolva::Airports {

// Where one airport city is.
struct Place {
    std::string city;
    std::string country;  // ISO 3166-1 two-letter code, upper case
    Coord coord;

    friend bool operator==(const Place&, const Place&) = default;
};

// One city: its airport and metropolitan-area codes (upper case, separated by spaces).
struct Row {
    std::string_view codes;
    std::string_view city;
    std::string_view country;
    double lat;
    double lon;
};

// The table, in the order that breaks ties of `nearest`.
std::span<const Row> table();
// The place of a three-letter code, in any case.
std::optional<Place> place(std::string_view code);
// The place of the row nearest to the point (by the central angle); ties keep the earlier row.
std::optional<Place> nearest(double lat, double lon);

}  // namespace tolva::Airports

template <>
struct std::hash<tolva::Airports::Place> {
    std::size_t operator()(const tolva::Airports::Place& place) const noexcept {
        std::size_t seed = std::hash<tolva::Coord>{}(place.coord);
        tolva::hashCombine(seed, place.city);
        tolva::hashCombine(seed, place.country);
        return seed;
    }
};
