#pragma once

#include "autopilot/AgentWatch.h"

namespace sentora {

// The agent watch before it is built: it raises no flag.
class IdleAgentWatch final : public AgentWatch {
public:
    // AgentWatch
    void observe(std::span<const tolva::FlowEvent>) override {}
};

}  // namespace sentora
