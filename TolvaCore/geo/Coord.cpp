/*
 * Codes a coordinate as a JSON object with the fields `lat` and `lon`.
 */
#include "geo/Coord.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto coordFields = JSON::fields<Coord>(JSON::field("lat", &Coord::lat), JSON::field("lon", &Coord::lon));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::Coord, coordFields);
