#include "inspection/InspectionSettings.h"

#include "json/JSONCoding.h"

namespace tolva {

JSON::Value JSON::Coding<InspectionSettings>::encode(const InspectionSettings& settings) {
    return ObjectWriter()
        .set("tlsHandshake", settings.tlsHandshake)
        .set("plaintextDLP", settings.plaintextDLP)
        .set("dnsTunneling", settings.dnsTunneling)
        .take();
}

std::expected<InspectionSettings, JSON::Error> JSON::Coding<InspectionSettings>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return InspectionSettings{
            .tlsHandshake = object.optional<bool>("tlsHandshake").value_or(true),
            .plaintextDLP = object.optional<bool>("plaintextDLP").value_or(true),
            .dnsTunneling = object.optional<bool>("dnsTunneling").value_or(true),
        };
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::InspectionSettings);
