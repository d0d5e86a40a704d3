/*
 * Gives agent signals their JSON form.
 */
#include "agents/AgentSignal.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

// The new destination's key is coded under `_0`; the spike's two counts are coded under their own
// member names.
constexpr auto agentSignalCases = JSON::cases<AgentSignal>(
    JSON::caseOf<AgentSignal::NewDestination>(JSON::field("_0", &AgentSignal::NewDestination::key)),
    JSON::caseOf<AgentSignal::UploadSpike>(JSON::field("bytes", &AgentSignal::UploadSpike::bytes),
                                           JSON::field("usual", &AgentSignal::UploadSpike::usual)));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::AgentSignal, agentSignalCases);
