#pragma once

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/UUID.h"
#include "rules/Rule.h"
#include "rules/RuleSchedule.h"

// When two rules are the same rule, so that a new rule takes the place of an old one instead of
// standing beside it. Two rules with equal keys are one rule, whatever their action, lifetime,
// enabled state, note, group, quick flag or creation time.
namespace tolva::RuleDedupe {

// App key, destination, ports, protocol, direction, profile and schedule, joined by "|".
std::string key(const Rule& rule);
// Start, "-", end, "@" and the weekdays in ascending order joined by ",".
std::string scheduleKey(const RuleSchedule& schedule);

// Whether some rule of `rules` has the same key and the same action (the rule itself counts).
bool isDuplicate(const Rule& rule, std::span<const Rule> rules);

struct Existing {
    Rule rule;  // the given rule, with the existing rule's identifier if one was found
    std::optional<UUID> existingID;
};
// The first other rule of `rules` with the same key lends its identifier to `rule`.
Existing existing(const Rule& rule, std::span<const Rule> rules);

// How a rule relates to an existing rule with the same key.
struct Conflict {
    enum class Kind {
        identical,  // same action, enabled state and lifetime too
        replaces,   // differs in one of those
    };
    Kind kind;
    UUID existingID;

    static Conflict identical(UUID id) { return {Kind::identical, id}; }
    static Conflict replaces(UUID id) { return {Kind::replaces, id}; }
    friend bool operator==(const Conflict&, const Conflict&) = default;
};
// Against the first other rule of `rules` with the same key; nothing when there is none.
std::optional<Conflict> conflict(const Rule& rule, std::span<const Rule> rules);

struct Merged {
    std::vector<Rule> kept;     // in list order
    std::vector<Rule> removed;  // in list order
    // Each removed rule's identifier to the identifier of the rule kept for its key.
    std::unordered_map<UUID, UUID> replacements;
};
// One rule per key: the latest created, and of rules created at the same moment the first listed.
Merged merge(std::span<const Rule> rules);

}  // namespace tolva::RuleDedupe
