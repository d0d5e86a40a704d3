#include "link/FilterStatus.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto verdictCacheFields = JSON::fields<VerdictCacheStatus>(
    JSON::field("hits", &VerdictCacheStatus::hits), JSON::field("misses", &VerdictCacheStatus::misses),
    JSON::field("entries", &VerdictCacheStatus::entries), JSON::field("memoryBytes", &VerdictCacheStatus::memoryBytes));

// A gap a later filter knows and this application does not is left out.
constexpr auto statusFields = JSON::fields<FilterStatus>(
    JSON::field<JSON::KnownCasesOnly>("attributionGaps", &FilterStatus::attributionGaps).orDefaultWhenUnreadable(),
    JSON::field("verdictCache", &FilterStatus::verdictCache).orDefaultWhenUnreadable());

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::VerdictCacheStatus, tolva::verdictCacheFields);
TOLVA_JSON_DEFINE_CODING(tolva::FilterStatus, tolva::statusFields);
