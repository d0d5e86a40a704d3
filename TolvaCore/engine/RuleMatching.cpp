#include "engine/RuleEngine.h"

// Matching one rule against a flow and choosing the governing rule.

namespace tolva {

// The schedule bonus and the largest detail (a domain of 253 characters) stay below one weight
// step, so they only order rules of equal weights.
std::int64_t RuleEngine::score(const Compiled& compiled) {
    std::int64_t remoteWeight = 1;
    std::int64_t detail = 0;
    switch (compiled.rule.remote.kind()) {
        case RemoteMatcher::Kind::host:
        case RemoteMatcher::Kind::ip:
            remoteWeight = 3;
            break;
        case RemoteMatcher::Kind::domain:
            remoteWeight = 2;
            detail = static_cast<std::int64_t>(compiled.lowerHost->size());
            break;
        case RemoteMatcher::Kind::cidr:
            remoteWeight = 2;
            detail = compiled.cidr->prefixLength * (compiled.cidr->network.family() == IPAddress::Family::v4 ? 4 : 1);
            break;
        case RemoteMatcher::Kind::any:
            break;
    }
    const std::int64_t appWeight = compiled.rule.app ? 3 : 0;
    return 10'000 * (remoteWeight + appWeight) + detail + (compiled.rule.schedule ? 5'000 : 0);
}

namespace {

// Keeps the best candidate seen so far: the higher score; at equal scores a deny over an allow,
// else the later creation date; otherwise the one found first.
class BestCandidate {
public:
    void offer(const RuleEngine::Compiled& candidate) {
        if (best_ && !replaces(candidate.screen)) return;
        best_ = &candidate;
    }
    const Rule* result() const { return best_ ? &best_->rule : nullptr; }

private:
    bool replaces(const RuleEngine::Compiled::Screen& candidate) const {
        const auto& best = best_->screen;
        if (candidate.score != best.score) return candidate.score > best.score;
        if (candidate.action != best.action) return candidate.action == Action::deny;
        return candidate.createdAt > best.createdAt;
    }

    const RuleEngine::Compiled* best_ = nullptr;
};

}  // namespace

bool RuleEngine::Compiled::matches(const FlowContext& flow, const RuleEngine& engine) const {
    FlowApp flowApp(flow.app, engine.appNumbers_);
    return matches(flow, flowApp, engine.calendar());
}

bool RuleEngine::Compiled::matches(const FlowContext& flow, FlowApp& flowApp, const Calendar& calendar) const {
    return passesScreen(flow, flowApp, calendar) && matchesRemote(flow);
}

bool RuleEngine::Compiled::passesScreen(const FlowContext& flow, FlowApp& flowApp, const Calendar& calendar) const {
    if (!screen.enabled) return false;
    if (screen.direction != Direction::both && screen.direction != flow.direction) return false;
    if (screen.appNumber != 0 && screen.appNumber != flowApp.number()) return false;
    if (screen.proto != NetProto::any && flow.proto != NetProto::any && screen.proto != flow.proto) return false;
    if (!screen.ports.contains(flow.remotePort)) return false;
    return !screen.scheduled || rule.schedule->isActive(flow.date, calendar);
}

bool RuleEngine::Compiled::matchesRemote(const FlowContext& flow) const {
    const auto& host = flow.normalizedHost();
    switch (rule.remote.kind()) {
        case RemoteMatcher::Kind::host:
            return host && *host == *lowerHost;
        case RemoteMatcher::Kind::domain:
            return host && (*host == *lowerHost ||
                            (host->size() > lowerHost->size() && host->ends_with(*lowerHost) &&
                             (*host)[host->size() - lowerHost->size() - 1] == '.'));
        case RemoteMatcher::Kind::ip:
            return flow.address() && *flow.address() == *ip;
        case RemoteMatcher::Kind::cidr:
            return flow.address() && cidr->contains(*flow.address());
        case RemoteMatcher::Kind::any:
            return true;
    }
    return false;
}

const Rule* RuleEngine::bestMatch(const FlowContext& flow, const LifetimeContext& lifetimes) const {
    FlowApp flowApp(flow.app, appNumbers_);
    const auto isLive = [&](const Compiled& compiled) {
        return !compiled.screen.tiedToProcess || !isExpired(compiled.rule, lifetimes);
    };
    // Candidates from the host, domain, address and range indexes hold the flow's destination
    // by the way they were found.
    const auto applies = [&](const Compiled& compiled) {
        return compiled.passesScreen(flow, flowApp, calendar_) && isLive(compiled);
    };

    const Rule* quickRule = nullptr;
    quickByApp_.visitInOrder(flowApp, {}, [&](std::uint32_t position) {
        const Compiled& candidate = quick_[position];
        if (!applies(candidate) || !candidate.matchesRemote(flow)) return false;
        quickRule = &quick_[position].rule;
        return true;
    });
    if (quickRule) return quickRule;

    BestCandidate best;
    const auto offerAll = [&](const std::vector<Compiled>& candidates) {
        for (const auto& candidate : candidates) {
            if (applies(candidate)) best.offer(candidate);
        }
    };

    if (const auto& host = flow.normalizedHost()) {
        if (const auto it = byHost_.find(*host); it != byHost_.end()) offerAll(it->second);
        if (!byDomain_.empty()) {
            // The host itself, then each parent down to the last label.
            std::string_view suffix = *host;
            while (true) {
                if (const auto it = byDomain_.find(suffix); it != byDomain_.end()) offerAll(it->second);
                const auto dot = suffix.find('.');
                if (dot == std::string_view::npos) break;
                suffix.remove_prefix(dot + 1);
            }
        }
    }
    if (const auto& address = flow.address()) {
        if (const auto it = byIP_.find(*address); it != byIP_.end()) offerAll(it->second);
    }
    std::vector<std::uint32_t> rangesHoldingAddress;
    if (const auto& address = flow.address()) scannedRanges_.collect(*address, rangesHoldingAddress);
    scannedAnywhere_.visitInOrder(flowApp, rangesHoldingAddress, [&](std::uint32_t position) {
        if (applies(scanned_[position])) best.offer(scanned_[position]);
        return false;
    });
    return best.result();
}

}  // namespace tolva
