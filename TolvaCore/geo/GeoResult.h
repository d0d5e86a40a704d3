#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/Hashing.h"
#include "foundation/RawValue.h"
#include "geo/Coord.h"
#include "json/JSON.h"

namespace tolva {

// How the geo refiner moved a location away from where the database put it.
enum class GeoSource {
    serverName,   // placed by an airport code in a server name
    nearestEdge,  // placed at the edge of an anycast network nearest to the home
};

template <>
inline constexpr auto enumCases<GeoSource> = std::to_array<EnumCase<GeoSource>>({
    {GeoSource::serverName, "serverName"},
    {GeoSource::nearestEdge, "nearestEdge"},
});

// Where an address is: its coordinate, city and country, and the network that owns it.
struct GeoResult {
    Coord coord;
    std::optional<std::string> city;     // English name
    std::optional<std::string> country;  // ISO 3166-1 two-letter code
    std::optional<std::string> asnOrg;   // the network owner
    std::optional<std::int64_t> asn;     // autonomous system number
    std::optional<GeoSource> source;     // absent: as the database gave it

    friend bool operator==(const GeoResult&, const GeoResult&) = default;
};

TOLVA_JSON_DECLARE_CODING(GeoResult);

}  // namespace tolva

template <>
struct std::hash<tolva::GeoResult> {
    std::size_t operator()(const tolva::GeoResult& result) const noexcept {
        std::size_t seed = std::hash<tolva::Coord>{}(result.coord);
        tolva::hashCombine(seed, result.city);
        tolva::hashCombine(seed, result.country);
        tolva::hashCombine(seed, result.asnOrg);
        tolva::hashCombine(seed, result.asn);
        tolva::hashCombine(seed, result.source);
        return seed;
    }
};
