#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RawValue.h"
#include "security/SecurityLevel.h"
#include "settings/FilterSettings.h"

namespace tolva {

// The protection score from 0 to 100 and what would raise it, largest gain first.
struct SecurityScore {
    // A snapshot of the protection state that the score weighs.
    struct Inputs {
        bool filterActive = false;  // installed and switched on
        bool enforcing = false;     // false: the filter only watches
        SecurityLevel level = SecurityLevel::home;
        FilterSettings::Mode mode = FilterSettings::Mode::alert;
        bool autopilot = false;
        bool aiEnabled = false;
        bool aiAvailable = false;
        bool killSwitch = false;
        double ruleCoverage = 0;  // share of decided destinations a rule covers, normally 0...1
        std::int64_t telemetrySeen = 0;
        std::int64_t telemetryBlocked = 0;
        std::int64_t unsignedAppsAllowed = 0;
        std::int64_t blocklistEntries = 0;
    };

    struct Tip {
        enum class Action {
            enableFilter,
            resumeProtection,
            useAutopilot,
            blockTelemetry,
            reviewSuggestions,
            enableAI,
            reviewUnsigned
        };

        std::string title;  // identifies the tip
        std::string detail;
        std::int64_t gain = 0;
        Action action = Action::enableFilter;

        friend bool operator==(const Tip&, const Tip&) = default;
    };

    std::int64_t value = 0;
    std::vector<Tip> tips;

    static SecurityScore compute(const Inputs& inputs);
    // "Excellent protection" from 90, "Well protected" from 75, "Good, can be better" from 50,
    // else "Needs a little attention", in the user's language.
    static std::string grade(std::int64_t value);

    friend bool operator==(const SecurityScore&, const SecurityScore&) = default;
};

template <>
inline constexpr auto enumCases<SecurityScore::Tip::Action> = std::to_array<EnumCase<SecurityScore::Tip::Action>>({
    {SecurityScore::Tip::Action::enableFilter, "enableFilter"},
    {SecurityScore::Tip::Action::resumeProtection, "resumeProtection"},
    {SecurityScore::Tip::Action::useAutopilot, "useAutopilot"},
    {SecurityScore::Tip::Action::blockTelemetry, "blockTelemetry"},
    {SecurityScore::Tip::Action::reviewSuggestions, "reviewSuggestions"},
    {SecurityScore::Tip::Action::enableAI, "enableAI"},
    {SecurityScore::Tip::Action::reviewUnsigned, "reviewUnsigned"},
});

}  // namespace tolva
