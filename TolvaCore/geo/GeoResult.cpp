/*
 * Lists the members of GeoResult under their JSON names in one table, from which the coding that
 * the header declares is defined for the type.
 */
#include "geo/GeoResult.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto geoResultFields =
    JSON::fields<GeoResult>(JSON::field("coord", &GeoResult::coord), JSON::field("city", &GeoResult::city),
                            JSON::field("country", &GeoResult::country), JSON::field("asnOrg", &GeoResult::asnOrg),
                            JSON::field("asn", &GeoResult::asn), JSON::field("source", &GeoResult::source));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::GeoResult, geoResultFields);
