/*
 * Runs the on-device model on the calling thread and replies before `decide` returns.
 */
#include "autopilot/DecisionProvider.h"

#include "autopilot/FlowFeatures.h"

namespace tolva {

void LocalDecisionProvider::decide(const FlowFeatures& features, std::function<void(AutopilotDecision)> reply) const {
    reply(model.predict(features));
}

}  // namespace tolva
