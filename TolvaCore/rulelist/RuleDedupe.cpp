/*
 * Detects rules that cover the same traffic by comparing a text key built from what a rule
 * matches. `isDuplicate`, `existing` and `conflict` check one rule against a list, while `merge`
 * reduces a whole list to one rule per key. Keys are computed afresh in each call and nothing is
 * stored.
 */
#include "rulelist/RuleDedupe.h"

#include <fmt/format.h>

#include <unordered_set>

#include "hosts/HostInput.h"
#include "net/CIDR.h"
#include "net/IPAddress.h"

namespace tolva::RuleDedupe {
namespace {

// The prefix keeps kinds apart, so a host rule and a domain rule for the same name differ. An
// address or range that does not parse is keyed by its text as written.
std::string destinationKey(const RemoteMatcher& remote) {
    switch (remote.kind()) {
        case RemoteMatcher::Kind::any: return "any";
        case RemoteMatcher::Kind::host: return "host:" + HostInput::normalizedHost(remote.text());
        case RemoteMatcher::Kind::domain: return "domain:" + HostInput::normalizedHost(remote.text());
        case RemoteMatcher::Kind::ip: {
            const auto address = IPAddress::parse(remote.text());
            return "ip:" + (address ? address->description() : remote.text());
        }
        case RemoteMatcher::Kind::cidr: {
            // Keyed by the network, so host bits written into a range do not make another rule; a
            // range of one address is keyed as that address.
            const auto range = CIDR::parse(remote.text());
            if (range && range->prefixLength == range->network.bitWidth()) return "ip:" + range->network.description();
            return "cidr:" + (range ? range->description() : remote.text());
        }
    }
    return "any";
}

// The first rule of `rules` other than `rule` itself (by identifier) with the same key.
const Rule* firstOtherWithSameKey(const Rule& rule, std::span<const Rule> rules) {
    const std::string ruleKey = key(rule);
    for (const auto& candidate : rules) {
        if (candidate.id != rule.id && key(candidate) == ruleKey) return &candidate;
    }
    return nullptr;
}

}  // namespace

std::string scheduleKey(const RuleSchedule& schedule) {
    // The set keeps the weekdays in ascending order.
    return fmt::format("{}-{}@{}", schedule.start, schedule.end, fmt::join(schedule.weekdays, ","));
}

// Action, enabled state and lifetime are left out on purpose of matching: an allowing and a
// blocking rule for the same traffic share a key. A missing part becomes "*" or "always", and a
// range holding only port 443 becomes "443-443".
std::string key(const Rule& rule) {
    return fmt::format("{}|{}|{}|{}|{}|{}|{}", rule.app ? rule.app->appKey() : "*", destinationKey(rule.remote),
                       rule.port ? fmt::format("{}-{}", rule.port->lower, rule.port->upper) : "*", rawValue(rule.proto),
                       rawValue(rule.direction), rule.profile.value_or("*"),
                       rule.schedule ? scheduleKey(*rule.schedule) : "always");
}

// Unlike `firstOtherWithSameKey`, this does not compare identifiers, so a list that already
// contains the rule itself yields true.
bool isDuplicate(const Rule& rule, std::span<const Rule> rules) {
    const std::string ruleKey = key(rule);
    for (const auto& candidate : rules) {
        if (candidate.action == rule.action && key(candidate) == ruleKey) return true;
    }
    return false;
}

Existing existing(const Rule& rule, std::span<const Rule> rules) {
    const Rule* match = firstOtherWithSameKey(rule, rules);
    if (!match) return Existing{rule, std::nullopt};
    // Everything but the identifier comes from the new rule, so it can take the place of the one
    // it matches.
    Rule adopted = rule;
    adopted.id = match->id;
    return Existing{std::move(adopted), match->id};
}

std::optional<Conflict> conflict(const Rule& rule, std::span<const Rule> rules) {
    const Rule* match = firstOtherWithSameKey(rule, rules);
    if (!match) return std::nullopt;
    const bool same =
        match->action == rule.action && match->enabled == rule.enabled && match->lifetime == rule.lifetime;
    return same ? Conflict::identical(match->id) : Conflict::replaces(match->id);
}

Merged merge(std::span<const Rule> rules) {
    std::vector<std::string> keys;
    keys.reserve(rules.size());
    std::unordered_map<std::string_view, std::size_t> chosen;  // key → index of the rule that stays
    chosen.reserve(rules.size());
    // All keys are stored before the map is filled, because the map holds views into these strings
    // and a growing vector could move them.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        keys.push_back(key(rules[i]));
    }
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const auto [entry, isNew] = chosen.try_emplace(keys[i], i);
        // Only a strictly newer rule takes over, so on a tie the earlier in the list stays:
        // creation times 1, 5, 5 keep the second rule.
        if (!isNew && rules[entry->second].createdAt < rules[i].createdAt) entry->second = i;
    }
    std::unordered_set<UUID> keptIDs;
    keptIDs.reserve(chosen.size());
    for (const auto& [ruleKey, index] : chosen) keptIDs.insert(rules[index].id);

    Merged merged;
    // Walking the input again, rather than the unordered map, keeps both result lists in the
    // original order. Each removed identifier is mapped to that of the rule kept for its key.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (keptIDs.contains(rules[i].id)) {
            merged.kept.push_back(rules[i]);
        } else {
            merged.removed.push_back(rules[i]);
            merged.replacements[rules[i].id] = rules[chosen.at(keys[i])].id;
        }
    }
    return merged;
}

}  // namespace tolva::RuleDedupe
