#pragma once

#include <functional>

#include "autopilot/AutopilotDecision.h"
#include "autopilot/AutopilotModel.h"

namespace tolva {

struct FlowFeatures;

// A source of autopilot answers for prompted flows. `decide` may answer later, on another thread;
// it answers exactly once and never fails.
class DecisionProvider {
public:
    virtual ~DecisionProvider() = default;
    virtual void decide(const FlowFeatures& features, std::function<void(AutopilotDecision)> reply) const = 0;
};

// Answers at once with the on-device model's prediction.
class LocalDecisionProvider final : public DecisionProvider {
public:
    explicit LocalDecisionProvider(AutopilotModel withModel) : model(std::move(withModel)) {}

    AutopilotModel model;

    // DecisionProvider
    void decide(const FlowFeatures& features, std::function<void(AutopilotDecision)> reply) const override;
};

}  // namespace tolva
