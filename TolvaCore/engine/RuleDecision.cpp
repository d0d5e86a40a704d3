#include "agents/AgentBaseline.h"
#include "engine/RuleEngine.h"
#include "hosts/HostInput.h"
#include "shields/Shield.h"

// The decision order and the tests it uses: threat lists, shields, exemption, agent guard.

namespace tolva {
namespace {

bool isPrivate(const std::optional<IPAddress>& address) { return address && address->isPrivate(); }

Decision verdict(const Rule& rule) {
    return rule.action == Action::allow ? Decision::allow(rule.id) : Decision::deny(rule.id);
}

}  // namespace

Decision RuleEngine::decide(const FlowContext& flow, const LifetimeContext& lifetimes) const {
    // Private, loopback and link-local destinations survive the kill switch.
    if (killSwitch_ && !isPrivate(flow.address())) return Decision::deny(killSwitchRuleID);

    const Rule* matched = bestMatch(flow, lifetimes);
    if (matched && matched->isQuick()) return verdict(*matched);

    const bool exempt = matched && isExempt(*matched);
    if (!exempt && isThreat(flow)) return Decision::deny(threatRuleID);

    if (const auto shieldRule = shieldRuleID(flow, matched)) return Decision::deny(*shieldRule);

    if (!exempt) {
        if (const auto reason = policy_.reason(flow, *categorizer_)) return Decision::deny(SecurityPolicy::ruleID(*reason));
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
    if (flow.app.isPlatformBinary && allowPlatformBinariesByDefault_ && policy_.autoAllowPlatformBinaries) {
        return Decision::allow();
    }
    return Decision::ask();
}

bool RuleEngine::isExempt(const Rule& matched) { return matched.app && matched.action == Action::allow; }

bool RuleEngine::isThreat(const FlowContext& flow) const {
    const auto& host = flow.normalizedHost();
    if (!threatDomains_.isEmpty() && host && !IPAddress::parse(*host) && threatDomainWalk(*host)) return true;
    // Private addresses are never looked up in the address lists.
    const auto& address = flow.address();
    if (!address || address->isPrivate()) return false;
    return isThreatAddress(*address);
}

bool RuleEngine::isThreatHost(std::string_view host) const {
    if (threatDomains_.isEmpty()) return false;
    return threatDomainWalk(HostInput::normalizedHost(host));
}

// The host and each parent domain; the last label alone is never looked up.
bool RuleEngine::threatDomainWalk(std::string_view host) const {
    for (auto dot = host.find('.'); dot != std::string_view::npos; dot = host.find('.')) {
        if (threatDomains_.contains(host)) return true;
        host.remove_prefix(dot + 1);
    }
    return false;
}

bool RuleEngine::isThreatAddress(const IPAddress& address) const {
    return threatIPs_.contains(address) || threatRanges_.contains(address);
}

std::optional<UUID> RuleEngine::shieldRuleID(const FlowContext& flow, const Rule* matched) const {
    if (flow.direction == Direction::inbound || isPrivate(flow.address())) return std::nullopt;
    if (safariOnly_ && Shields::isOtherBrowser(flow.app.signingID)) return Shields::safariOnlyRuleID;
    if (shields_->lists().empty()) return std::nullopt;
    // An explicit allow for a host or domain overrides the shields; one for an address, a range
    // or any destination does not.
    if (matched && matched->action == Action::allow &&
        (matched->remote.kind() == RemoteMatcher::Kind::host || matched->remote.kind() == RemoteMatcher::Kind::domain)) {
        return std::nullopt;
    }
    const auto& host = flow.normalizedHost();
    const auto shield = shields_->match(host ? std::optional<std::string_view>(*host) : std::nullopt);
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
    if (matched && (matched->action == Action::deny || matched->remote.kind() != RemoteMatcher::Kind::any)) return false;
    const auto& host = flow.normalizedHost();
    const std::string key = AgentBaseline::destinationKey(host ? *host : flow.remoteIP());
    return !key.empty() && !baseline->second.contains(key);
}

}  // namespace tolva
