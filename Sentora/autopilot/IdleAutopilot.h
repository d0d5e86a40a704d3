#pragma once

#include "autopilot/Autopilot.h"
#include "autopilot/DecisionProvider.h"

namespace sentora {

// The autopilot before it is built: it suggests what an untrained model makes of a flow's app
// and destination, never answers by itself and learns nothing.
class IdleAutopilot final : public Autopilot {
public:
    explicit IdleAutopilot(HabitMemory* memory);

    // Autopilot
    HabitMemory* memory() const override { return memory_; }
    void refreshMemoryStats(std::function<void()> done) override { done(); }
    void setCurrentNetwork(std::function<tolva::NetworkContext()> provider) override { network_ = std::move(provider); }
    void decide(const tolva::FlowEvent& flow, std::function<void(Verdict)> done) override;
    void learn(const tolva::FlowEvent&, bool, tolva::DecisionRecord::Source) override {}

private:
    HabitMemory* memory_;
    std::function<tolva::NetworkContext()> network_;
    tolva::LocalDecisionProvider provider_;
};

}  // namespace sentora
