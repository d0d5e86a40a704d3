#include "engine/RuleEngine.h"

#include "foundation/Unicode.h"

// Matching one rule against a flow and choosing the governing rule.

namespace tolva {

// The schedule bonus and the largest detail (a domain of 253 characters) stay below one weight
// step, so they only order rules of equal weights.
std::int64_t RuleEngine::score(const Compiled& compiled) {
    std::int64_t remoteWeight = 1;
    std::int64_t detail = 0;
    switch (compiled.rule.remote.kind()) {
        case RemoteMatcher::Kind::host:
        case RemoteMatcher::Kind::ip: remoteWeight = 3; break;
        case RemoteMatcher::Kind::domain:
            remoteWeight = 2;
            detail = static_cast<std::int64_t>(unicode::characterCount(*compiled.lowerHost));
            break;
        case RemoteMatcher::Kind::cidr:
            remoteWeight = 2;
            detail = compiled.cidr->prefixLength * (compiled.cidr->network.family() == IPAddress::Family::v4 ? 4 : 1);
            break;
        case RemoteMatcher::Kind::any: break;
    }
    const std::int64_t appWeight = compiled.rule.app ? 3 : 0;
    return 10'000 * (remoteWeight + appWeight) + detail + (compiled.rule.schedule ? 5'000 : 0);
}

namespace {

// Keeps the best candidate seen so far: the higher score; at equal scores a deny over an allow,
// else the later creation date; otherwise the one found first.
class BestCandidate {
public:
    void offer(const RuleScreen& candidate, const Rule& rule) {
        if (best_ && !replaces(candidate)) return;
        best_ = &candidate;
        rule_ = &rule;
    }
    const Rule* result() const { return rule_; }

private:
    bool replaces(const RuleScreen& candidate) const {
        if (candidate.score != best_->score) return candidate.score > best_->score;
        if (candidate.action != best_->action) return candidate.action == Action::deny;
        return candidate.createdAt > best_->createdAt;
    }

    const RuleScreen* best_ = nullptr;
    const Rule* rule_ = nullptr;
};

}  // namespace

bool RuleEngine::Compiled::matches(const FlowContext& flow, const RuleEngine& engine) const {
    FlowApp flowApp(flow.app(), engine.appNumbers_);
    return screen.admits(flow, flowApp) &&
           (!screen.scheduled || rule.schedule->isActive(flow.date, engine.calendar_)) && matchesRemote(flow);
}

bool RuleEngine::Compiled::matchesRemote(const FlowContext& flow) const {
    const auto& host = flow.normalizedHost();
    switch (rule.remote.kind()) {
        case RemoteMatcher::Kind::host: return host && *host == *lowerHost;
        case RemoteMatcher::Kind::domain: return host && HostSuffixes::includes(*host, *lowerHost);
        case RemoteMatcher::Kind::ip: return flow.address() && *flow.address() == *ip;
        case RemoteMatcher::Kind::cidr: return flow.address() && cidr->contains(*flow.address());
        case RemoteMatcher::Kind::any: return true;
    }
    return false;
}

const Rule* RuleEngine::bestMatch(const FlowContext& flow, const LifetimeContext& lifetimes) const {
    return bestMatch(flow, lifetimes, FlowHost(flow));
}

const Rule* RuleEngine::bestMatch(const FlowContext& flow, const LifetimeContext& lifetimes,
                                  const FlowHost& host) const {
    FlowApp flowApp(flow.app(), appNumbers_);
    // Every test but the destination's: candidates from the host, domain, address and range
    // indexes hold the flow's destination by the way they were found.
    const auto applies = [&](const RuleScreen& screen, const Rule& rule) {
        return screen.admits(flow, flowApp) && (!screen.scheduled || rule.schedule->isActive(flow.date, calendar_)) &&
               (!screen.tiedToProcess || !isExpired(rule, lifetimes));
    };

    ListOrder quickOrder;
    quickOrder.add(quickByApp_.forEveryApp());
    quickOrder.add(quickByApp_.forApp(flowApp, flow.unidentified));
    const Rule* quickRule = nullptr;
    quickOrder.visit([&](const ScreenedRule& candidate) {
        const Compiled& compiled = quick_[candidate.position];
        if (!applies(candidate.screen, compiled.rule) || !compiled.matchesRemote(flow)) return false;
        quickRule = &compiled.rule;
        return true;
    });
    if (quickRule) return quickRule;

    BestCandidate best;
    const auto offerAll = [&](std::span<const Compiled> candidates) {
        for (const auto& candidate : candidates) {
            if (applies(candidate.screen, candidate.rule)) best.offer(candidate.screen, candidate.rule);
        }
    };
    if (host.suffixes) {
        const HostSuffixes& suffixes = *host.suffixes;
        offerAll(byHost_.find(suffixes.host(), suffixes.hash(0)));
        // The host itself, then each parent down to the last label.
        if (!byDomain_.isEmpty()) {
            for (std::size_t i = 0; i < suffixes.count(); ++i)
                offerAll(byDomain_.find(suffixes.suffix(i), suffixes.hash(i)));
        }
    }
    if (const auto& address = flow.address(); address && !byIP_.isEmpty()) offerAll(byIP_.find(AddressKey(*address)));

    ListOrder scannedOrder;
    scannedOrder.add(scannedAnywhere_.forEveryApp());
    scannedOrder.add(scannedAnywhere_.forApp(flowApp, flow.unidentified));
    if (const auto& address = flow.address())
        scannedRanges_.collect(*address, [&](auto run) { scannedOrder.add(run); });
    scannedOrder.visit([&](const ScreenedRule& candidate) {
        const Rule& rule = scanned_[candidate.position].rule;
        if (applies(candidate.screen, rule)) best.offer(candidate.screen, rule);
        return false;
    });
    return best.result();
}

}  // namespace tolva
