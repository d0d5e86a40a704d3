#include "engine/RuleEngine.h"

#include "hosts/HostInput.h"
#include "net/IPList.h"

// Construction: compiling the rules and the lists into the engine's indexes.

namespace tolva {
namespace {

bool takesPart(const Rule& rule, const std::optional<std::string>& activeProfile) {
    return !rule.profile || (activeProfile && *activeProfile == *rule.profile);
}

std::shared_ptr<const Categorizer> sharedCategorizer() {
    // The process's categorizer lives as long as the process: share it without owning it.
    return std::shared_ptr<const Categorizer>(std::shared_ptr<const Categorizer>(), &Categorizer::shared());
}

}  // namespace

// The rule with its destination parsed, or nothing when the address or range does not parse.
std::optional<RuleEngine::Compiled> RuleEngine::compile(const Rule& rule) {
    Compiled compiled{.rule = rule};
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
        case RemoteMatcher::Kind::domain:
            compiled.lowerHost = HostInput::normalizedHost(rule.remote.text());
            break;
        case RemoteMatcher::Kind::any:
            break;
    }
    Compiled::Screen& screen = compiled.screen;
    screen.score = score(compiled);
    screen.createdAt = rule.createdAt;
    if (rule.port) screen.ports = *rule.port;
    screen.direction = rule.direction;
    screen.proto = rule.proto;
    screen.action = rule.action;
    screen.enabled = rule.enabled;
    screen.scheduled = rule.schedule.has_value();
    screen.tiedToProcess = rule.lifetime.kind() == Lifetime::Kind::untilAppQuits;
    return compiled;
}

RuleEngine::RuleEngine() : RuleEngine(Inputs{}) {}

RuleEngine::RuleEngine(Inputs inputs)
    : rules_(std::move(inputs.rules)),
      allowPlatformBinariesByDefault_(inputs.allowPlatformBinariesByDefault),
      calendar_(inputs.calendar ? std::move(*inputs.calendar) : Calendar::current()),
      killSwitch_(inputs.killSwitch),
      policy_(tolva::policy(inputs.securityLevel)),
      categorizer_(inputs.categorizer ? std::move(inputs.categorizer) : sharedCategorizer()),
      shields_(inputs.shields ? std::move(inputs.shields)
                              : std::shared_ptr<const ShieldSet>(std::shared_ptr<const ShieldSet>(), &ShieldSet::empty())),
      safariOnly_(inputs.safariOnly) {
    for (auto& [agent, keys] : inputs.agentBaselines) {
        agentBaselines_.emplace(agent, TextSet(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end())));
    }

    for (auto& domain : inputs.threatDomains) domain = HostInput::normalizedHost(domain);
    threatDomains_ = NameSet(inputs.threatDomains);

    for (const auto& entry : inputs.threatIPs) {
        if (entry.find('/') != std::string::npos) {
            if (auto range = CIDR::parse(entry)) threatCIDRs_.push_back(*range);
        } else if (auto address = IPAddress::parse(entry)) {
            threatIPs_.insert(*address);
        }
    }
    threatRanges_ = AddressRangeSet(threatCIDRs_);

    std::vector<Rule> blocklistRules;
    for (const auto& entry : inputs.ipBlocklist) {
        if (auto canonical = IPList::canonicalEntry(entry)) blocklistRules.push_back(blocklistRule(*canonical));
    }

    for (const auto* list : {&rules_, &blocklistRules}) {
        for (const auto& rule : *list) {
            if (!takesPart(rule, inputs.activeProfile)) continue;
            if (auto compiled = compile(rule)) distribute(std::move(*compiled));
        }
    }
}

void RuleEngine::distribute(Compiled compiled) {
    if (compiled.rule.isQuick()) {
        quickByApp_.add(static_cast<std::uint32_t>(quick_.size()), compiled.screen.appNumber);
        quick_.push_back(std::move(compiled));
        return;
    }
    switch (compiled.rule.remote.kind()) {
        case RemoteMatcher::Kind::host:
            byHost_[*compiled.lowerHost].push_back(std::move(compiled));
            break;
        case RemoteMatcher::Kind::domain:
            byDomain_[*compiled.lowerHost].push_back(std::move(compiled));
            break;
        case RemoteMatcher::Kind::ip:
            byIP_[*compiled.ip].push_back(std::move(compiled));
            break;
        case RemoteMatcher::Kind::cidr:
            scannedRanges_.add(static_cast<std::uint32_t>(scanned_.size()), *compiled.cidr);
            scanned_.push_back(std::move(compiled));
            break;
        case RemoteMatcher::Kind::any:
            scannedAnywhere_.add(static_cast<std::uint32_t>(scanned_.size()), compiled.screen.appNumber);
            scanned_.push_back(std::move(compiled));
            break;
    }
}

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

std::set<std::string> RuleEngine::threatIPs() const {
    std::set<std::string> texts;
    for (const auto& address : threatIPs_) texts.insert(address.description());
    return texts;
}

}  // namespace tolva
