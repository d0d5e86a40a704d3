#include "inspection/InspectionSettings.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto settingsFields =
    JSON::fields<InspectionSettings>(JSON::field("tlsHandshake", &InspectionSettings::tlsHandshake).orDefault(),
                                     JSON::field("plaintextDLP", &InspectionSettings::plaintextDLP).orDefault(),
                                     JSON::field("dnsTunneling", &InspectionSettings::dnsTunneling).orDefault());

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::InspectionSettings, settingsFields);
