#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/CommandCenter.h"
#include "foundation/Date.h"
#include "identity/AppIdentity.h"
#include "rules/RemoteMatcher.h"
#include "rules/Rule.h"
#include "rules/RuleSchedule.h"

// The plans of rule orders ("block Slack", "never let Slack talk to Datadog"): which apps a typed
// name means, which destinations a typed target means, and the rules that carry the order out,
// in place of the stored rules that say the opposite.
namespace sentora::RulePlans {

// The group and the note of every rule the assistant makes.
inline constexpr std::string_view group = "Assistant";
std::string note(std::string_view request);

// The apps to look among: the connection store's (busiest first), then those of the stored rules,
// each app once.
std::vector<tolva::AppIdentity> candidates(std::span<const tolva::AppIdentity> seen,
                                           std::span<const tolva::Rule> rules);
// The candidates a typed name means, in candidate order.
std::vector<tolva::AppIdentity> matchApps(std::string_view name, std::span<const tolva::AppIdentity> candidates);

struct Destination {
    std::vector<tolva::RemoteMatcher> matchers;
    std::string label;
    friend bool operator==(const Destination&, const Destination&) = default;
};
// What a typed destination means: an address, a range, a domain, or a known company's domains.
std::optional<Destination> resolveTarget(std::string_view typed);

struct Order {
    tolva::Action action = tolva::Action::deny;
    std::optional<std::string> app;
    std::optional<std::string> target;
    std::string request;  // the whole order
    bool usedAI = false;
    std::optional<tolva::RuleSchedule> schedule;  // the time window the order named
};

struct Context {
    std::span<const tolva::AppIdentity> candidates;
    std::span<const tolva::Rule> rules;
    tolva::Date now;
};

CommandCenter::Outcome plan(const Order& order, const Context& context);

}  // namespace sentora::RulePlans
