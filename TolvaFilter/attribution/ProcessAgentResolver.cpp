/*
 * Asks the resolver it holds and passes on the found agent's id, dropping the rest.
 */
#include "attribution/ProcessAgentResolver.h"

namespace tolva {

std::optional<std::string> ProcessAgentResolver::agentID(const AppIdentity& app, std::int32_t pid, Date now) {
    auto found = resolver_.resolve(app, pid, now);
    if (!found) return std::nullopt;
    return std::move(found->agent.id);
}

}  // namespace tolva
