#pragma once

#include "agents/AgentProcessResolver.h"
#include "attribution/AgentResolving.h"

namespace tolva {

// Finds a flow's agent by the process's own signature, else by its chain of parents in the
// process tree, through `AgentProcessResolver` (which keeps each answer for a minute).
class ProcessAgentResolver final : public AgentResolving {
public:
    explicit ProcessAgentResolver(AgentProcessResolver::Lookups lookups = AgentProcessResolver::systemLookups())
        : resolver_(std::move(lookups)) {}

    std::optional<std::string> agentID(const AppIdentity& app, std::int32_t pid, Date now) override;

private:
    AgentProcessResolver resolver_;
};

}  // namespace tolva
