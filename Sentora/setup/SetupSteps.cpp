/*
 * Judges from one reading of the machine which steps are done, which comes next and how a card
 * looks. The functions keep no state, and allSetupSteps gives both the search and the progress
 * their order.
 */
#include "setup/SetupSteps.h"

#include <vector>

namespace sentora {

namespace {

bool isOK(const Check& check) { return check.kind() == Check::Kind::ok; }

}  // namespace

bool isDone(SetupStep step, const SetupInputs& inputs) {
    switch (step) {
        case SetupStep::location: return inputs.installed;
        case SetupStep::extensionStep: return isOK(inputs.extension);
        // A filter that reads ok still doesn't count while the service's check isn't ok.
        case SetupStep::filter: return isOK(inputs.extension) && isOK(inputs.filter);
    }
    return false;
}

std::optional<SetupStep> firstOpenStep(const SetupInputs& inputs) {
    for (auto step : allSetupSteps) {
        if (!isDone(step, inputs)) return step;
    }
    return std::nullopt;
}

tolva::SetupProgress setupProgress(const SetupInputs& inputs) {
    std::vector<bool> steps;
    for (auto step : allSetupSteps) steps.push_back(isDone(step, inputs));
    return tolva::SetupProgress::fromSteps(steps);
}

SetupStepState stepState(SetupStep step, const Check& check, bool blocked, std::optional<SetupStep> expanded,
                         const SetupInputs& inputs) {
    if (isDone(step, inputs)) return SetupStepState::done;
    if (check.kind() == Check::Kind::failed) return SetupStepState::failed;
    // An empty `expanded` also differs from the step, so with no card open nothing waits.
    if (blocked || expanded != step) return SetupStepState::toDo;
    return inputs.installed ? SetupStepState::waiting : SetupStepState::toDo;
}

}  // namespace sentora
