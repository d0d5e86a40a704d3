/*
 * Holds the set-up guide's rules to two tables. The first feeds one SetupInputs at a time to
 * isDone, firstOpenStep and setupProgress, so the three answers must agree on the same machine
 * state. The second gives stepState a step's own check, the blocked flag and the open card, and
 * expects a single card state back. The rows share the Check constants below and need no model or
 * window.
 */
#include <gtest/gtest.h>

#include "setup/SetupSteps.h"

namespace sentora {
namespace {

constexpr auto location = SetupStep::location;
constexpr auto extension = SetupStep::extensionStep;
constexpr auto filter = SetupStep::filter;

const Check ok = Check::ok();
const Check unknown = Check::unknown();
const Check needs = Check::needsAction("Turn on the Sentora content filter.");
const Check failed = Check::failed("unit tolva-filter.service not found");

TEST(SetupSteps, DoneRulesFirstOpenStepAndProgress) {
    struct Case {
        SetupInputs inputs;
        bool location, extension, filter;
        std::optional<SetupStep> firstOpen;
        std::int64_t done;
    };
    // Progress counts finished steps, not the place of the first open one: {false, ok, ok} opens
    // at location yet scores 2 of 3. An ok filter does not count while the extension failed, so
    // {true, failed, ok} scores 1.
    const Case cases[] = {
        {{false, unknown, unknown}, false, false, false, location, 0},
        {{true, unknown, unknown}, true, false, false, extension, 1},
        {{true, needs, unknown}, true, false, false, extension, 1},
        {{true, failed, ok}, true, false, false, extension, 1},  // the filter needs the service too
        {{true, ok, needs}, true, true, false, filter, 2},
        {{true, ok, failed}, true, true, false, filter, 2},
        {{true, ok, ok}, true, true, true, std::nullopt, 3},
        {{false, ok, ok}, false, true, true, location, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inputs.installed << " " << c.inputs.extension.displayText().toStdString()
                                          << " / " << c.inputs.filter.displayText().toStdString());
        EXPECT_EQ(isDone(location, c.inputs), c.location);
        EXPECT_EQ(isDone(extension, c.inputs), c.extension);
        EXPECT_EQ(isDone(filter, c.inputs), c.filter);
        EXPECT_EQ(firstOpenStep(c.inputs), c.firstOpen);
        EXPECT_EQ(setupProgress(c.inputs), (tolva::SetupProgress{c.done, 3}));
    }
}

TEST(SetupSteps, CardStateFirstMatchWins) {
    struct Case {
        const char* what;
        SetupStep step;
        SetupInputs inputs;
        bool blocked;
        std::optional<SetupStep> expanded;
        SetupStepState state;
    };
    // Both checks need action, so neither done nor failed can decide these rows; what is left is
    // the blocked flag, the open card and whether the program is installed.
    const SetupInputs installedWaiting{true, needs, needs};
    const Case cases[] = {
        {"done wins over an open card", extension, {true, ok, needs}, false, extension, SetupStepState::done},
        {"failed wins over blocked", filter, {true, needs, failed}, true, filter, SetupStepState::failed},
        {"blocked by the step before", filter, installedWaiting, true, filter, SetupStepState::toDo},
        {"not the open card", extension, installedWaiting, false, filter, SetupStepState::toDo},
        {"no card open", extension, installedWaiting, false, std::nullopt, SetupStepState::toDo},
        {"open and installed: waiting", extension, installedWaiting, false, extension, SetupStepState::waiting},
        {"open but not installed", extension, {false, needs, needs}, false, extension, SetupStepState::toDo},
        {"filter open once the service runs", filter, {true, ok, needs}, false, filter, SetupStepState::waiting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The location step has no Check in SetupInputs. A row for it would be handed the
        // extension's check here, so the table keeps to the other two steps.
        const auto& check = c.step == filter ? c.inputs.filter : c.inputs.extension;
        EXPECT_EQ(stepState(c.step, check, c.blocked, c.expanded, c.inputs), c.state);
    }
}

}  // namespace
}  // namespace sentora
