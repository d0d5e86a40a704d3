#pragma once

#include <span>

namespace tolva {
struct FlowEvent;
}

namespace sentora {

// Watches AI coding agents' traffic against their baselines.
class AgentWatch {
public:
    virtual ~AgentWatch() = default;

    virtual void observe(std::span<const tolva::FlowEvent> events) = 0;
};

}  // namespace sentora
