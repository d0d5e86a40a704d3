/*
 * Builds allow rules from a comma-separated domain list and an address range fixed at build time.
 * `remotes` yields the domains in their listed order and then the range, and `make` wraps one such
 * matcher in a complete rule.
 */
#include <string_view>

#include "rules/BuiltInRules.h"

namespace sentora::BuiltInRules {
namespace {

// Given by the build (SENTORA_BUILT_IN_DOMAINS, SENTORA_BUILT_IN_RANGE): the service's own names
// and network belong to the service, not to this code.
constexpr std::string_view configuredDomains = SENTORA_BUILT_IN_DOMAINS;
constexpr std::string_view configuredRange = SENTORA_BUILT_IN_RANGE;

}  // namespace

std::vector<tolva::RemoteMatcher> remotes() {
    std::vector<tolva::RemoteMatcher> made;
    // "a.example,,b.example" gives two matchers, as empty pieces are skipped. Without a comma,
    // `substr` takes all that is left and the rest becomes empty, which ends the loop. Spaces are
    // not trimmed.
    for (std::string_view rest = configuredDomains; !rest.empty();) {
        const auto comma = rest.find(',');
        const auto domain = rest.substr(0, comma);
        if (!domain.empty()) made.push_back(tolva::RemoteMatcher::domain(std::string(domain)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (!configuredRange.empty()) made.push_back(tolva::RemoteMatcher::cidr(std::string(configuredRange)));
    return made;
}

tolva::Rule make(const tolva::RemoteMatcher& remote, tolva::Date createdAt) {
    tolva::Rule rule;
    // The identifier is new on every call, so two rules made for one remote are equal in effect
    // but not in identity. The app is left unset, which makes the rule hold for every app.
    rule.id = tolva::UUID::random();
    rule.direction = tolva::Direction::both;
    rule.remote = remote;
    rule.proto = tolva::NetProto::any;
    rule.action = tolva::Action::allow;
    rule.lifetime = tolva::Lifetime::forever();
    rule.createdAt = createdAt;
    rule.note = std::string(note);
    rule.group = std::string(group);
    return rule;
}

}  // namespace sentora::BuiltInRules
