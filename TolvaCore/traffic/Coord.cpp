/*
 * Turns a Coord into a JSON object with the keys "lat" and "lon" and back; decoding requires both
 * keys, each readable as a double.
 */
#include "traffic/Coord.h"

#include "json/JSONCoding.h"

namespace tolva {

JSON::Value JSON::Coding<Coord>::encode(const Coord& coord) {
    return ObjectWriter().set("lat", coord.lat).set("lon", coord.lon).take();
}

std::expected<Coord, JSON::Error> JSON::Coding<Coord>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return Coord{object.required<double>("lat"), object.required<double>("lon")};
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::Coord);
