/*
 * Turns the engine's inputs into the structures that matching reads. A rule passes takesPart, then
 * compile, which parses its destination and fills its screen, then distribute, which files it by
 * whether it is quick and by the kind of its destination. Blocklist entries become deny rules and
 * take the same path after the rules handed in. Host, domain, address and range rules gather in a
 * Distribution first, because their indexes are built in one go from complete lists. Threat
 * entries bypass rules and get indexes of their own.
 */
#include "engine/RuleEngine.h"

#include <cassert>

#include "hosts/Categorizer.h"
#include "hosts/HostInput.h"
#include "net/IPList.h"
#include "shields/ShieldSet.h"

// Construction: compiling the rules and the lists into the engine's indexes.

namespace tolva {
namespace {

// A rule without a profile takes part whatever is active. One with a profile needs an exact match,
// so it stays out when no profile is active.
bool takesPart(const Rule& rule, const std::optional<std::string>& activeProfile) {
    return !rule.profile || (activeProfile && *activeProfile == *rule.profile);
}

// The range of one address: single threat addresses join the threat ranges.
CIDR rangeOf(const IPAddress& address) { return CIDR{address, address.bitWidth()}; }

}  // namespace

// The rules of the flat indexes, gathered in input order before they are laid out.
struct RuleEngine::Distribution {
    std::vector<Compiled> hostRules;
    std::vector<Compiled> domainRules;
    std::vector<Compiled> addressRules;
    std::vector<RulesByRange::Range> ranges;
};

// The rule with its destination parsed, or nothing when the address or range does not parse.
std::optional<RuleEngine::Compiled> RuleEngine::compile(const Rule& rule) {
    Compiled compiled{.rule = rule};
    // A rule without an app keeps number 0, which the screen reads as every app.
    if (rule.app) compiled.screen.appNumber = appNumbers_.add(rule.app->appKey());
    switch (rule.remote.kind()) {
        case RemoteMatcher::Kind::ip:
            compiled.ip = IPAddress::parse(rule.remote.text());
            if (!compiled.ip) return std::nullopt;
            break;
        case RemoteMatcher::Kind::cidr:
            compiled.cidr = CIDR::parse(rule.remote.text());
            if (!compiled.cidr) return std::nullopt;
            break;
        case RemoteMatcher::Kind::host:
        case RemoteMatcher::Kind::domain: compiled.lowerHost = HostInput::normalizedHost(rule.remote.text()); break;
        case RemoteMatcher::Kind::any: break;
    }
    RuleScreen& screen = compiled.screen;
    // Scoring reads lowerHost and cidr, so it has to follow the switch that fills them. An app
    // rule for the domain example.com scores 10,000 * (2 + 3) + 11 = 50,011, and a schedule lifts
    // it to 55,011.
    screen.score = score(compiled);
    screen.createdAt = rule.createdAt;
    if (rule.port) screen.ports = *rule.port;
    screen.direction = rule.direction;
    screen.proto = rule.proto;
    screen.action = rule.action;
    screen.enabled = rule.enabled;
    screen.scheduled = rule.schedule.has_value();
    screen.tiedToProcess = rule.lifetime.kind() == Lifetime::Kind::untilAppQuits;
    // One such rule is enough to make decisionsHoldPerDestination false for the whole engine.
    // Disabled rules don't count, since their screen admits no flow.
    if (rule.enabled && (screen.scheduled || screen.tiedToProcess)) dependsOnTimeOrProcesses_ = true;
    return compiled;
}

RuleEngine::RuleEngine(Inputs inputs)
    : rules_(std::move(inputs.rules)),
      allowPlatformBinariesByDefault_(inputs.allowPlatformBinariesByDefault),
      calendar_(std::move(inputs.calendar)),
      killSwitch_(inputs.killSwitch),
      policy_(tolva::policy(inputs.securityLevel)),
      categorizer_(std::move(inputs.categorizer)),
      shields_(std::move(inputs.shields)),
      safariOnly_(inputs.safariOnly) {
    assert(categorizer_ && shields_);
    for (auto& [agent, keys] : inputs.agentBaselines) {
        agentBaselines_.emplace(agent,
                                TextSet(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end())));
    }

    for (auto& domain : inputs.threatDomains) domain = HostInput::normalizedHost(domain);
    threatDomains_ = NameIndex(inputs.threatDomains);

    std::vector<CIDR> threatRanges;
    for (const auto& entry : inputs.threatIPs) {
        // The slash alone picks the parser: a malformed range is dropped, not retried as an
        // address.
        if (entry.find('/') != std::string::npos) {
            if (auto range = CIDR::parse(entry)) threatCIDRs_.push_back(*range);
        } else if (auto address = IPAddress::parse(entry)) {
            threatIPs_.push_back(*address);
            threatRanges.push_back(rangeOf(*address));
        }
    }
    threatRanges.insert(threatRanges.end(), threatCIDRs_.begin(), threatCIDRs_.end());
    threatAddresses_ = AddressRangeSet(threatRanges);

    std::vector<Rule> blocklistRules;
    for (const auto& entry : inputs.ipBlocklist) {
        if (auto canonical = IPList::canonicalEntry(entry)) blocklistRules.push_back(blocklistRule(*canonical));
    }

    Distribution distribution;
    // The order matters: positions in the scanned lists follow it, the first matching quick rule
    // governs, and among candidates equal in score, action and date the first found stays.
    for (const auto* list : {&rules_, &blocklistRules}) {
        for (const auto& rule : *list) {
            if (!takesPart(rule, inputs.activeProfile)) continue;
            if (auto compiled = compile(rule)) distribute(std::move(*compiled), distribution);
        }
    }
    // The names are taken before the rules move into the indexes, which copy them.
    const auto lowerHosts = [](const std::vector<Compiled>& rules) {
        std::vector<std::string_view> hosts;
        hosts.reserve(rules.size());
        // compile has set lowerHost for every host and domain rule, so the dereference holds. The
        // views point into the rules' own strings, and key i belongs to rule i.
        for (const auto& compiled : rules) hosts.push_back(*compiled.lowerHost);
        return hosts;
    };
    const auto hostKeys = lowerHosts(distribution.hostRules);
    const auto domainKeys = lowerHosts(distribution.domainRules);
    std::vector<AddressKey> addressKeys;
    addressKeys.reserve(distribution.addressRules.size());
    for (const auto& compiled : distribution.addressRules) addressKeys.emplace_back(*compiled.ip);
    byHost_ = RulesByName(std::move(distribution.hostRules), hostKeys);
    byDomain_ = RulesByName(std::move(distribution.domainRules), domainKeys);
    byIP_ = RulesByName(std::move(distribution.addressRules), addressKeys);
    scannedRanges_ = RulesByRange(std::move(distribution.ranges));
}

void RuleEngine::distribute(Compiled compiled, Distribution& distribution) {
    if (compiled.rule.isQuick()) {
        // The size before the push is the index the rule is about to get: 0 for the first quick
        // rule. The screen is copied before the move empties the rule.
        quickByApp_.add({compiled.screen, static_cast<std::uint32_t>(quick_.size())});
        quick_.push_back(std::move(compiled));
        return;
    }
    // Only range and any-destination rules use this position, and each of those cases must push to
    // scanned_ exactly once to keep it true.
    const ScreenedRule scanned{compiled.screen, static_cast<std::uint32_t>(scanned_.size())};
    switch (compiled.rule.remote.kind()) {
        case RemoteMatcher::Kind::host: distribution.hostRules.push_back(std::move(compiled)); break;
        case RemoteMatcher::Kind::domain: distribution.domainRules.push_back(std::move(compiled)); break;
        case RemoteMatcher::Kind::ip: distribution.addressRules.push_back(std::move(compiled)); break;
        case RemoteMatcher::Kind::cidr:
            distribution.ranges.push_back({*compiled.cidr, scanned});
            scanned_.push_back(std::move(compiled));
            break;
        case RemoteMatcher::Kind::any:
            scannedAnywhere_.add(scanned);
            scanned_.push_back(std::move(compiled));
            break;
    }
}

// An address entry scores 30,000. An unscheduled allow rule for the same address and every app
// ties with it and loses to the deny, while one naming an app scores 60,000 and wins. The distant
// past date lets an equally scored deny with a later date govern instead.
Rule RuleEngine::blocklistRule(std::string_view entry) {
    const std::string text(entry);
    return Rule{
        .id = ipBlocklistRuleID,
        .app = std::nullopt,
        .direction = Direction::both,
        .remote = text.find('/') != std::string::npos ? RemoteMatcher::cidr(text) : RemoteMatcher::ip(text),
        .port = std::nullopt,
        .proto = NetProto::any,
        .action = Action::deny,
        .lifetime = Lifetime::forever(),
        .enabled = true,
        .createdAt = Date::distantPast(),
        .note = "Blocklist",
    };
}

}  // namespace tolva
