#pragma once

#include <functional>

#include "autopilot/NetworkContext.h"

namespace sentora {

class HabitMemory;

// Answers prompts by itself from what it learnt of the user's answers.
class Autopilot {
public:
    virtual ~Autopilot() = default;

    virtual HabitMemory* memory() const = 0;
    // Reads the habits and the number of remembered decisions again.
    virtual void refreshMemoryStats(std::function<void()> done) = 0;
    // Where the machine is now, asked for at each decision.
    virtual void setCurrentNetwork(std::function<tolva::NetworkContext()> provider) = 0;
};

}  // namespace sentora
