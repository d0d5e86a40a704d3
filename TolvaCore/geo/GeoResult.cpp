#include "geo/GeoResult.h"

#include "json/JSONCoding.h"

namespace tolva {

JSON::Value JSON::Coding<GeoResult>::encode(const GeoResult& result) {
    return ObjectWriter()
        .set("coord", result.coord)
        .setIfPresent("city", result.city)
        .setIfPresent("country", result.country)
        .setIfPresent("asnOrg", result.asnOrg)
        .setIfPresent("asn", result.asn)
        .setIfPresent("source", result.source)
        .take();
}

std::expected<GeoResult, JSON::Error> JSON::Coding<GeoResult>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return GeoResult{
            .coord = object.required<Coord>("coord"),
            .city = object.optional<std::string>("city"),
            .country = object.optional<std::string>("country"),
            .asnOrg = object.optional<std::string>("asnOrg"),
            .asn = object.optional<std::int64_t>("asn"),
            .source = object.optional<GeoSource>("source"),
        };
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::GeoResult);
