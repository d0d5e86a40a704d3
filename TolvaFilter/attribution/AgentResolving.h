#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "identity/AppIdentity.h"

namespace tolva {

// Which AI coding agent a process works for, asked for outbound flows while the security mode
// guards agents. Called from the flow source's threads, for many flows at once.
class AgentResolving {
public:
    virtual ~AgentResolving() = default;

    // The agent's identifier, or nothing when the process is not an agent's.
    virtual std::optional<std::string> agentID(const AppIdentity& app, std::int32_t pid, Date now) = 0;
};

// Knows no agent. The filter runs with it until a resolver that reads the process tree is given.
class NoAgentResolver final : public AgentResolving {
public:
    std::optional<std::string> agentID(const AppIdentity&, std::int32_t, Date) override { return std::nullopt; }
};

}  // namespace tolva
