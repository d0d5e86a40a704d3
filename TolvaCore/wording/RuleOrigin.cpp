#include "wording/RuleOrigin.h"

#include "foundation/Localization.h"
#include "rules/Rule.h"

namespace tolva {

std::optional<RuleOrigin> ruleOriginFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<int>(allRuleOrigins.size())) return std::nullopt;
    return static_cast<RuleOrigin>(rawValue);
}

RuleOrigin ruleOrigin(const Rule& rule) {
    if (rule.group == "Autopilot") return RuleOrigin::autopilot;
    if (rule.group == "Assistant") return RuleOrigin::assistant;
    if (rule.group == "Built-in") return RuleOrigin::builtIn;
    return RuleOrigin::yours;
}

std::string chip(RuleOrigin origin) {
    switch (origin) {
        case RuleOrigin::yours:
            // Chip: rule you made yourself.
            return localized("Yours");
        case RuleOrigin::autopilot:
            // Chip: rule made by Vigila Pilot (the automatic decision feature).
            return localized("Vigila Pilot");
        case RuleOrigin::assistant:
            // Chip: rule made by the AI Assistant.
            return localized("Assistant");
        case RuleOrigin::builtIn:
            // Chip: rule that ships with the app.
            return localized("Built-in");
    }
    return {};
}

std::string detail(RuleOrigin origin) {
    switch (origin) {
        case RuleOrigin::yours: return localized("Your rules");
        case RuleOrigin::autopilot: return localized("Made by Vigila Pilot");
        case RuleOrigin::assistant: return localized("Made by the Assistant");
        case RuleOrigin::builtIn: return localized("Built in");
    }
    return {};
}

}  // namespace tolva
