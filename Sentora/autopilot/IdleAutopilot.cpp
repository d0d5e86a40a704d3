#include "autopilot/IdleAutopilot.h"

#include "autopilot/FlowFeatures.h"
#include "flow/FlowEvent.h"

namespace sentora {

IdleAutopilot::IdleAutopilot(HabitMemory* memory) : memory_(memory), provider_(tolva::AutopilotModel::fresh()) {}

void IdleAutopilot::decide(const tolva::FlowEvent& flow, std::function<void(Verdict)> done) {
    tolva::FlowFeatures features;
    features.appKey = flow.app.appKey();
    features.teamID = flow.app.teamID;
    features.isPlatformBinary = flow.app.isPlatformBinary;
    features.isSigned = flow.app.signingID.has_value();
    features.signatureInvalid = flow.app.signatureInvalid;
    features.host = flow.remoteHost ? flow.remoteHost : flow.resolvedHost;
    features.port = flow.remotePort;
    features.proto = flow.proto;
    features.direction = flow.direction;
    if (network_) features.network = network_();
    provider_.decide(features, [done = std::move(done)](tolva::AutopilotDecision decision) {
        done({.answer = std::nullopt, .decision = std::move(decision)});
    });
}

}  // namespace sentora
