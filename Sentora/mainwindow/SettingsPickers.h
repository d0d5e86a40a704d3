#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "rules/AppSettings.h"
#include "security/SecurityLevel.h"
#include "settings/FilterSettings.h"

namespace sentora {

class RuleStore;

// How the filter answers connections that no rule decides, as the user picks it. Not stored:
// it is derived from two flags of the filter settings and the autopilot flag.
enum class ModeChoice { alert, autopilot, silentAllow, silentDeny };

inline constexpr std::array<ModeChoice, 4> modeChoices{ModeChoice::alert, ModeChoice::autopilot,
                                                       ModeChoice::silentAllow, ModeChoice::silentDeny};

ModeChoice currentChoice(const tolva::FilterSettings& filter, const AppSettings& app);
std::string title(ModeChoice choice);
std::string_view symbolName(ModeChoice choice);
// The profile picker's title: the active place, or "No profile".
std::string profileTitle(const tolva::FilterSettings& filter);

// The one place where the mode, security-level and profile pickers commit what the user picked,
// wherever they are shown: each choice is assigned to the rule store, stored when it has a
// database (a failed write is dropped) and the filter settings sent to the store's filter.
// Picking the value already shown stores and sends again, except for the profile, which then
// does nothing.
class SettingsPickers {
public:
    explicit SettingsPickers(RuleStore& rules) : rules_(rules) {}

    void applyMode(ModeChoice choice);
    // Leaves the active place, and the level stored with it, alone.
    void applyLevel(tolva::SecurityLevel level);
    // Makes a place active, with its security mode when it has one; none clears the place and
    // keeps the level.
    void switchProfile(const std::optional<std::string>& name);

private:
    void commit(tolva::FilterSettings settings);
    void commit(AppSettings settings);

    RuleStore& rules_;
};

}  // namespace sentora
