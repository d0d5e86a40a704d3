#include "link/FilterStatus.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

// A gap a later filter knows and this application does not is left out.
constexpr auto statusFields = JSON::fields<FilterStatus>(
    JSON::field<JSON::KnownCasesOnly>("attributionGaps", &FilterStatus::attributionGaps).orDefaultWhenUnreadable());

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::FilterStatus, tolva::statusFields);
