#include "agents/AgentBaseline.h"
#include "engine/RuleEngine.h"
#include "hosts/Categorizer.h"
#include "hosts/HostInput.h"
#include "shields/Shield.h"
#include "shields/ShieldSet.h"

// The decision order and the tests it uses: threat lists, shields, exemption, agent guard.

namespace tolva {
namespace {

bool isPrivate(const std::optional<IPAddress>& address) { return address && address->isPrivate(); }

Decision verdict(const Rule& rule) {
    return rule.action == Action::allow ? Decision::allow(rule.id) : Decision::deny(rule.id);
}

}  // namespace

RuleEngine::FlowHost::FlowHost(const FlowContext& flow) {
    if (const auto& host = flow.normalizedHost()) {
        suffixes.emplace(*host);
        isAddress = IPAddress::parse(*host).has_value();
    }
}

Decision RuleEngine::decide(const FlowContext& flow, const LifetimeContext& lifetimes) const {
    // Private, loopback and link-local destinations survive the kill switch.
    if (killSwitch_ && !isPrivate(flow.address())) return Decision::deny(killSwitchRuleID);

    // The host is cut into its suffixes and hashed once for the rules, threat lists and shields.
    const FlowHost host(flow);
    prefetchNameLookups(host);
    const Rule* matched = bestMatch(flow, lifetimes, host);
    if (matched && matched->isQuick()) return verdict(*matched);

    const bool exempt = matched && isExempt(*matched);
    if (!exempt && isThreat(flow, host)) return Decision::deny(threatRuleID);

    if (const auto shieldRule = shieldRuleID(flow, matched, host)) return Decision::deny(*shieldRule);

    if (!exempt) {
        if (const auto reason = policy_.reason(flow, *categorizer_))
            return Decision::deny(SecurityPolicy::ruleID(*reason));
    }

    if (agentGuardBlocks(flow, matched)) {
        return Decision::deny(SecurityPolicy::ruleID(SecurityPolicy::Reason::agentNewDestination));
    }

    if (matched) return verdict(*matched);

    if (flow.direction == Direction::inbound) {
        if (policy_.denyInbound) return Decision::deny(SecurityPolicy::ruleID(SecurityPolicy::Reason::inbound));
        return Decision::allow();
    }
    if (policy_.explicitAllowOnly) {
        if (SecurityPolicy::isEssential(flow)) return Decision::allow();
        return Decision::deny(SecurityPolicy::ruleID(SecurityPolicy::Reason::notExplicitlyAllowed));
    }
    if (flow.app().isPlatformBinary && allowPlatformBinariesByDefault_ && policy_.autoAllowPlatformBinaries) {
        return Decision::allow();
    }
    return Decision::ask();
}

// A decision probes the rule, threat and shield tables for every suffix of the host, each probe
// likely a cache miss. Asking for all of them first lets the misses overlap.
void RuleEngine::prefetchNameLookups(const FlowHost& host) const {
    if (!host.suffixes) return;
    const HostSuffixes& suffixes = *host.suffixes;
    byHost_.prefetch(suffixes.hash(0));
    for (std::size_t i = 0; i < suffixes.count(); ++i) byDomain_.prefetch(suffixes.hash(i));
    if (host.isAddress) return;
    for (std::size_t i = 0; i < suffixes.countWithDot(); ++i) threatDomains_.prefetch(suffixes.hash(i));
    shields_->prefetch(suffixes);
}

bool RuleEngine::isExempt(const Rule& matched) { return matched.app && matched.action == Action::allow; }

bool RuleEngine::isThreat(const FlowContext& flow) const { return isThreat(flow, FlowHost(flow)); }

bool RuleEngine::isThreat(const FlowContext& flow, const FlowHost& host) const {
    if (!threatDomains_.isEmpty() && host.suffixes && !host.isAddress && threatDomainWalk(*host.suffixes)) return true;
    // Private addresses are never looked up in the address lists.
    const auto& address = flow.address();
    if (!address || address->isPrivate()) return false;
    return threatAddresses_.contains(*address);
}

bool RuleEngine::isThreatHost(std::string_view host) const {
    if (threatDomains_.isEmpty()) return false;
    std::string storage;
    return threatDomainWalk(HostSuffixes(HostInput::normalizedHost(host, storage)));
}

// The host and each parent domain; the last label alone is never looked up.
bool RuleEngine::threatDomainWalk(const HostSuffixes& host) const {
    for (std::size_t i = 0; i < host.countWithDot(); ++i) {
        if (threatDomains_.contains(host.suffix(i), host.hash(i))) return true;
    }
    return false;
}

std::optional<UUID> RuleEngine::shieldRuleID(const FlowContext& flow, const Rule* matched) const {
    return shieldRuleID(flow, matched, FlowHost(flow));
}

std::optional<UUID> RuleEngine::shieldRuleID(const FlowContext& flow, const Rule* matched, const FlowHost& host) const {
    if (flow.direction == Direction::inbound || isPrivate(flow.address())) return std::nullopt;
    if (safariOnly_ && Shields::isOtherBrowser(flow.app().signingID)) return Shields::safariOnlyRuleID;
    if (shields_->lists().empty()) return std::nullopt;
    // An explicit allow for a host or domain overrides the shields; one for an address, a range
    // or any destination does not.
    if (matched && matched->action == Action::allow &&
        (matched->remote.kind() == RemoteMatcher::Kind::host ||
         matched->remote.kind() == RemoteMatcher::Kind::domain)) {
        return std::nullopt;
    }
    // Address literals are no names.
    if (!host.suffixes || host.isAddress) return std::nullopt;
    const auto shield = shields_->matchName(*host.suffixes);
    if (!shield) return std::nullopt;
    return Shields::ruleID(*shield);
}

bool RuleEngine::agentGuardBlocks(const FlowContext& flow, const Rule* matched) const {
    if (!policy_.agentGuard || flow.direction != Direction::outbound) return false;
    // DNS and local-network traffic is never blocked by the guard.
    if (SecurityPolicy::isEssential(flow) || !flow.agentID) return false;
    const auto baseline = agentBaselines_.find(*flow.agentID);
    if (baseline == agentBaselines_.end()) return false;
    // A deny denies anyway; an allow for a destination is the user's word for it.
    if (matched && (matched->action == Action::deny || matched->remote.kind() != RemoteMatcher::Kind::any))
        return false;
    const auto& host = flow.normalizedHost();
    const std::string key = AgentBaseline::destinationKey(host ? *host : flow.remoteIP());
    return !key.empty() && !baseline->second.contains(key);
}

}  // namespace tolva
