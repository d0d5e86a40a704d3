/*
 * Gives port ranges and rules their JSON form and hashes rules. A range is coded through a list of
 * two numbers that is checked on reading, while a rule is coded field by field, its port by way of
 * the range's own coding.
 */
#include "rules/Rule.h"

#include "foundation/Hashing.h"
#include "json/FieldCoding.h"

namespace tolva {

namespace {

// A port range is written as its two bounds, [lower, upper].
constexpr auto portRangeForm = JSON::convertedThrough<PortRange, std::vector<std::uint16_t>>(
    [](const PortRange& range) {
        return std::vector<std::uint16_t>{range.lower, range.upper};
    },
    [](std::vector<std::uint16_t> bounds) -> std::expected<PortRange, std::string> {
        // The count is checked first because the lines below index both bounds.
        if (bounds.size() != 2) return std::unexpected("A port range holds exactly two numbers.");
        // Equal bounds pass and mean one port: [443, 443] holds 443 alone, while [443, 80] is
        // refused.
        if (bounds[0] > bounds[1]) return std::unexpected("Range requires lowerBound <= upperBound");
        return PortRange{bounds[0], bounds[1]};
    });

constexpr auto ruleFields = JSON::fields<Rule>(
    JSON::field("id", &Rule::id), JSON::field("app", &Rule::app), JSON::field("direction", &Rule::direction),
    JSON::field("remote", &Rule::remote), JSON::field("port", &Rule::port), JSON::field("proto", &Rule::proto),
    JSON::field("action", &Rule::action), JSON::field("lifetime", &Rule::lifetime),
    JSON::field("enabled", &Rule::enabled), JSON::field("createdAt", &Rule::createdAt),
    JSON::field("note", &Rule::note), JSON::field("profile", &Rule::profile), JSON::field("group", &Rule::group),
    JSON::field("schedule", &Rule::schedule), JSON::field("quickFlag", &Rule::quickFlag));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::PortRange, portRangeForm);
TOLVA_JSON_DEFINE_CODING(tolva::Rule, ruleFields);
TOLVA_JSON_INSTANTIATE(std::vector<tolva::Rule>);

// Takes in the same members that the defaulted equality compares, so a member that equality stops
// comparing must be dropped here too, or equal rules could hash differently.
std::size_t std::hash<tolva::Rule>::operator()(const tolva::Rule& rule) const noexcept {
    std::size_t seed = 0;
    tolva::hashCombine(seed, rule.id);
    tolva::hashCombine(seed, rule.app);
    tolva::hashCombine(seed, rule.direction);
    tolva::hashCombine(seed, rule.remote);
    tolva::hashCombine(seed, rule.port);
    tolva::hashCombine(seed, rule.proto);
    tolva::hashCombine(seed, rule.action);
    tolva::hashCombine(seed, rule.lifetime);
    tolva::hashCombine(seed, rule.enabled);
    tolva::hashCombine(seed, rule.createdAt);
    tolva::hashCombine(seed, rule.note);
    tolva::hashCombine(seed, rule.profile);
    tolva::hashCombine(seed, rule.group);
    tolva::hashCombine(seed, rule.schedule);
    // Equality tells a flag of false from an absent one, although isQuick() treats both as not
    // quick.
    tolva::hashCombine(seed, rule.quickFlag);
    return seed;
}
