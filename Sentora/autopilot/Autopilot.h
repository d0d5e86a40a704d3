#pragma once

#include <functional>
#include <optional>

#include "autopilot/AutopilotDecision.h"
#include "autopilot/NetworkContext.h"
#include "memory/DecisionRecord.h"
#include "prompts/PromptAnswer.h"

namespace tolva {
struct FlowEvent;
}

namespace sentora {

class HabitMemory;

// Answers prompts by itself from what it learnt of the user's answers.
class Autopilot {
public:
    // What the autopilot makes of a prompted flow: always its decision, and an answer when it is
    // switched on and sure (it has then stored its own rule for it).
    struct Verdict {
        std::optional<tolva::PromptAnswer> answer;
        tolva::AutopilotDecision decision;
    };

    virtual ~Autopilot() = default;

    virtual HabitMemory* memory() const = 0;
    // Reads the habits and the number of remembered decisions again.
    virtual void refreshMemoryStats(std::function<void()> done) = 0;
    // Where the machine is now, asked for at each decision.
    virtual void setCurrentNetwork(std::function<tolva::NetworkContext()> provider) = 0;

    // Decides a prompted flow; `done` runs once, later or at once, on the GUI thread.
    virtual void decide(const tolva::FlowEvent& flow, std::function<void(Verdict)> done) = 0;
    // Learns from an answer: whether the user blocked the flow, and where the answer came from.
    virtual void learn(const tolva::FlowEvent& flow, bool blocked, tolva::DecisionRecord::Source source) = 0;
};

}  // namespace sentora
