#pragma once

#include <array>
#include <optional>
#include <string>

namespace tolva {

struct Rule;

// Who made a rule, read from its group name; ordered by raw number, the order of the rules
// page's sections.
enum class RuleOrigin : int { yours = 0, autopilot = 1, assistant = 2, builtIn = 3 };

inline constexpr std::array<RuleOrigin, 4> allRuleOrigins = {RuleOrigin::yours, RuleOrigin::autopilot,
                                                             RuleOrigin::assistant, RuleOrigin::builtIn};

// The origin of a raw number 0–3, else nothing.
std::optional<RuleOrigin> ruleOriginFromRawValue(int rawValue);

// The groups "Autopilot", "Assistant" and "Built-in" (exactly) under which the application files
// the rules it makes; any other group, or none, is the user's.
RuleOrigin ruleOrigin(const Rule& rule);

// The short label on a row ("Built-in").
std::string chip(RuleOrigin origin);
// The heading of the origin's section ("Built in").
std::string detail(RuleOrigin origin);

}  // namespace tolva
