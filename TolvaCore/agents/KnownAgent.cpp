/*
 * Gives recognised agents their JSON fields and a hash for unordered containers.
 */
#include "agents/KnownAgent.h"

#include "foundation/Hashing.h"
#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto knownAgentFields =
    JSON::fields<KnownAgent>(JSON::field("id", &KnownAgent::id), JSON::field("name", &KnownAgent::name));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::KnownAgent, knownAgentFields);

std::size_t std::hash<tolva::KnownAgent>::operator()(const tolva::KnownAgent& agent) const noexcept {
    // Both fields enter the hash, the same two the defaulted equality compares, so equal agents
    // hash alike.
    std::size_t seed = std::hash<std::string>{}(agent.id);
    tolva::hashCombine(seed, agent.name);
    return seed;
}
