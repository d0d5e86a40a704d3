/*
 * Ties every field of AgentFlag to its JSON key and defines its coding from that table; changing a
 * key string changes the encoded form, while renaming a member alone does not.
 */
#include "agents/AgentFlag.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto agentFlagFields = JSON::fields<AgentFlag>(
    JSON::field("id", &AgentFlag::id), JSON::field("agent", &AgentFlag::agent),
    JSON::field("signal", &AgentFlag::signal), JSON::field("destination", &AgentFlag::destination),
    JSON::field("bytesSent", &AgentFlag::bytesSent), JSON::field("date", &AgentFlag::date),
    JSON::field("processName", &AgentFlag::processName), JSON::field("blocked", &AgentFlag::blocked));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::AgentFlag, agentFlagFields);
