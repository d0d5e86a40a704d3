#include "home/HomeActions.h"

#include "mainwindow/SettingsPickers.h"
#include "rules/RuleStore.h"
#include "shell/AppModel.h"

namespace sentora {

using Action = tolva::SecurityScore::Tip::Action;

void HomeActions::setSecurityLevel(tolva::SecurityLevel level) {
    SettingsPickers(model_.rules(), model_.extensionClient()).applyLevel(level);
}

void HomeActions::perform(Action action) {
    SettingsPickers pickers(model_.rules(), model_.extensionClient());
    switch (action) {
        case Action::enableFilter: openPage_(Page::setup); return;
        case Action::resumeProtection: model_.setFirewallEnabled(true); return;
        // The autopilot answers prompts, so prompts must be on: the same as picking it as the mode.
        case Action::useAutopilot: pickers.applyMode(ModeChoice::autopilot); return;
        case Action::blockTelemetry: pickers.applyLevel(tolva::SecurityLevel::paranoid); return;
        case Action::reviewSuggestions:
        case Action::reviewUnsigned: openPage_(Page::suggested); return;
        // The score never offers it while the assistant counts as unavailable.
        case Action::enableAI: return;
    }
}

}  // namespace sentora
