#include "home/HomeActions.h"

#include "firewall/Firewall.h"
#include "mainwindow/SettingsPickers.h"
#include "rules/RuleStore.h"

namespace sentora {

using Action = tolva::SecurityScore::Tip::Action;

void HomeActions::setSecurityLevel(tolva::SecurityLevel level) { SettingsPickers(rules_).applyLevel(level); }

void HomeActions::perform(Action action) {
    SettingsPickers pickers(rules_);
    switch (action) {
        case Action::enableFilter: openPage_(Page::setup); return;
        case Action::resumeProtection: firewall_.setFirewallEnabled(true); return;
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
