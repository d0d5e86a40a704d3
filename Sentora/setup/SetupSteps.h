#pragma once

#include <optional>

#include "firewall/Check.h"
#include "wording/SetupProgress.h"

namespace sentora {

// The three things that must hold before the firewall can work, in the order the guide walks
// them: the application runs from where it is installed, the filter service runs, the filter is on.
enum class SetupStep { location, extensionStep, filter };
inline constexpr SetupStep allSetupSteps[] = {SetupStep::location, SetupStep::extensionStep, SetupStep::filter};

// How one step's card looks.
enum class SetupStepState { done, toDo, waiting, failed };

// What the guide reads of the machine.
struct SetupInputs {
    bool installed = false;  // running from the install prefix
    Check extension;         // the filter service
    Check filter;            // the filter's own switch
};

bool isDone(SetupStep step, const SetupInputs& inputs);
// The first step, in order, that is not done; none when all are.
std::optional<SetupStep> firstOpenStep(const SetupInputs& inputs);
tolva::SetupProgress setupProgress(const SetupInputs& inputs);

// The state of a card for `step`, judged by `check`. A step waits only while its card is the
// open one and the user can act on it: not blocked by the step before, and installed.
SetupStepState stepState(SetupStep step, const Check& check, bool blocked, std::optional<SetupStep> expanded,
                         const SetupInputs& inputs);

}  // namespace sentora
