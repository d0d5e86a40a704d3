#pragma once

#include "autopilot/Autopilot.h"

namespace sentora {

// The autopilot before it is built: it answers nothing and learns nothing.
class IdleAutopilot final : public Autopilot {
public:
    // Autopilot
    explicit IdleAutopilot(HabitMemory* memory) : memory_(memory) {}

    HabitMemory* memory() const override { return memory_; }
    void refreshMemoryStats(std::function<void()> done) override { done(); }
    void setCurrentNetwork(std::function<tolva::NetworkContext()>) override {}

private:
    HabitMemory* memory_;
};

}  // namespace sentora
