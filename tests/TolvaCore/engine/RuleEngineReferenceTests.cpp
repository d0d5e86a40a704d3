/*
 * Runs RuleEngine and a plain linear-search model side by side on random input and demands equal
 * results. Generator draws one set of Inputs per round, both engines are built from it, and each
 * flow of the round goes through bestMatch and then decide on both. Besides the verdict, the model
 * has to reproduce the order in which candidates are met, because that order settles full ties.
 * All randomness comes from one seeded generator, so inserting or removing a draw changes
 * everything drawn after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TolvaCore/engine/EngineFixtures.h"
#include "agents/AgentBaseline.h"
#include "engine/RuleEngine.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"
#include "net/IPList.h"
#include "shields/Shield.h"

// The engine against a slow, literal reading of its rules: every rule compared with every flow
// field by field, the threat lists searched entry by entry. Any speed the engine gains from its
// indexes must give exactly these answers.

namespace tolva {
namespace {

using namespace engine_test;

// Holds its own copies of the inputs and rules and changes nothing after construction. The
// pointers that bestMatch returns lead into rules_, so they are valid as long as this object
// lives.
class ReferenceEngine {
public:
    explicit ReferenceEngine(const RuleEngine::Inputs& in) : in_(in) {
        for (const auto& rule : in.rules) {
            // A rule without a profile is kept in any case. One with a profile needs an equal
            // active profile, so when none is active all such rules are dropped.
            if (!rule.profile || (in.activeProfile && *in.activeProfile == *rule.profile)) rules_.push_back(rule);
        }
        for (const auto& entry : in.ipBlocklist) {
            // Entries without a canonical form yield no rule. The rest are appended after the
            // configured rules, which also places them later when candidates of one kind are
            // gathered.
            if (auto canonical = IPList::canonicalEntry(entry)) rules_.push_back(RuleEngine::blocklistRule(*canonical));
        }
        // Normalized once here so that walkFindsThreat can compare plain strings with the flow's
        // normalized host.
        for (const auto& domain : in.threatDomains) threatDomains_.push_back(HostInput::normalizedHost(domain));
        policy_ = policy(in.securityLevel);
    }

    // Works in three stages: the first applicable quick rule ends the search, otherwise candidates
    // are listed in a fixed order, and then the best score among the applicable ones wins. Returns
    // null when nothing applies.
    const Rule* bestMatch(const FlowContext& flow, const LifetimeContext& lifetimes) const {
        const auto applies = [&](const Rule& rule) { return matches(rule, flow) && !isExpired(rule, lifetimes); };
        for (const auto& rule : rules_) {
            if (rule.isQuick() && applies(rule)) return &rule;
        }
        std::vector<const Rule*> candidates;
        // Keeps the order of rules_ within one kind. The test passed in only decides where a rule
        // stands in the list; applies still checks every condition later.
        const auto gather = [&](RemoteMatcher::Kind kind, auto&& fits) {
            for (const auto& rule : rules_) {
                if (!rule.isQuick() && rule.remote.kind() == kind && fits(rule)) candidates.push_back(&rule);
            }
        };
        const auto& host = flow.normalizedHost();
        if (host) {
            gather(RemoteMatcher::Kind::host,
                   [&](const Rule& r) { return HostInput::normalizedHost(r.remote.text()) == *host; });
            // Looks up the whole host first and then drops one leading label at a time:
            // a.b.example.com, b.example.com, example.com, com. The exit test comes after the
            // lookup, so the last label is tried too and a rule for com can match.
            std::string suffix(*host);
            while (true) {
                gather(RemoteMatcher::Kind::domain,
                       [&](const Rule& r) { return HostInput::normalizedHost(r.remote.text()) == suffix; });
                if (suffix.find('.') == std::string::npos) break;
                suffix = suffix.substr(suffix.find('.') + 1);
            }
        }
        if (flow.address()) {
            // An address text that does not parse gives an empty optional, which cannot equal the
            // address present here.
            gather(RemoteMatcher::Kind::ip,
                   [&](const Rule& r) { return IPAddress::parse(r.remote.text()) == flow.address(); });
        }
        // Any and range rules share one pass, so between these two kinds the order of rules_
        // decides who is met first.
        for (const auto& rule : rules_) {
            const auto kind = rule.remote.kind();
            if (!rule.isQuick() && (kind == RemoteMatcher::Kind::any || kind == RemoteMatcher::Kind::cidr))
                candidates.push_back(&rule);
        }

        const Rule* best = nullptr;
        std::int64_t bestScore = 0;
        for (const Rule* candidate : candidates) {
            if (!applies(*candidate)) continue;
            const std::int64_t candidateScore = score(*candidate);
            bool replace = best == nullptr || candidateScore > bestScore;
            if (best && candidateScore == bestScore) {
                // On equal scores a deny replaces an allow whatever their dates. With equal
                // actions only a strictly later date replaces, so when the dates are equal too,
                // the candidate met first stays.
                replace = candidate->action != best->action ? candidate->action == Action::deny
                                                            : candidate->createdAt > best->createdAt;
            }
            if (replace) {
                best = candidate;
                bestScore = candidateScore;
            }
        }
        return best;
    }

    // The order of the checks is the behaviour under test: kill switch, quick rule, threat lists,
    // shields, security policy, agent guard, ordinary rule, and then the defaults. Moving a step
    // changes which rule ID a decision carries, even where the verdict stays a deny.
    Decision decide(const FlowContext& flow, const LifetimeContext& lifetimes) const {
        using R = SecurityPolicy::Reason;
        const bool isPrivate = flow.address() && flow.address()->isPrivate();
        // Comes before rule matching, so not even a quick allow gets past the kill switch. A flow
        // whose address did not parse does not count as private and is denied.
        if (in_.killSwitch && !isPrivate) return Decision::deny(RuleEngine::killSwitchRuleID);
        const Rule* matched = bestMatch(flow, lifetimes);
        const auto verdict = [](const Rule& r) {
            return r.action == Action::allow ? Decision::allow(r.id) : Decision::deny(r.id);
        };
        if (matched && matched->isQuick()) return verdict(*matched);
        // Only an allow that names an app lifts the threat and policy checks. An allow for every
        // app does not, and shields and the agent guard apply their own exemptions.
        const bool exempt = matched && matched->app && matched->action == Action::allow;
        if (!exempt && isThreat(flow)) return Decision::deny(RuleEngine::threatRuleID);
        if (auto shield = shieldRuleID(flow, matched)) return Decision::deny(*shield);
        if (!exempt) {
            if (auto reason = policy_.reason(flow, Categorizer::shared()))
                return Decision::deny(SecurityPolicy::ruleID(*reason));
        }
        if (agentGuardBlocks(flow, matched)) return Decision::deny(SecurityPolicy::ruleID(R::agentNewDestination));
        if (matched) return verdict(*matched);
        // Inbound flows without a rule end here with allow or deny and never reach ask. A flow
        // with direction both passes on to the checks below.
        if (flow.direction == Direction::inbound) {
            return policy_.denyInbound ? Decision::deny(SecurityPolicy::ruleID(R::inbound)) : Decision::allow();
        }
        if (policy_.explicitAllowOnly) {
            return SecurityPolicy::isEssential(flow) ? Decision::allow()
                                                     : Decision::deny(SecurityPolicy::ruleID(R::notExplicitlyAllowed));
        }
        // All three must hold: a platform program, the user setting and the policy's consent.
        // Otherwise the flow falls through to ask.
        if (flow.app().isPlatformBinary && in_.allowPlatformBinariesByDefault && policy_.autoAllowPlatformBinaries)
            return Decision::allow();
        return Decision::ask();
    }

private:
    bool matches(const Rule& rule, const FlowContext& flow) const {
        if (!rule.enabled) return false;
        if (rule.direction != Direction::both && rule.direction != flow.direction) return false;
        // Compares app keys rather than whole identities, so a helper that shares its app's key
        // falls under the app's rules. The unidentified flag is not read here, and Generator does
        // not set it.
        if (rule.app && rule.app->appKey() != flow.app().appKey()) return false;
        // The value any on either side passes, so a flow of unknown protocol can match a rule for
        // udp.
        if (rule.proto != NetProto::any && flow.proto != NetProto::any && rule.proto != flow.proto) return false;
        if (rule.port && !(rule.port->lower <= flow.remotePort && flow.remotePort <= rule.port->upper)) return false;
        // Uses the flow's own date and the calendar from the inputs, not the current time, which
        // keeps results repeatable.
        if (rule.schedule && !rule.schedule->isActive(flow.date, in_.calendar)) return false;
        const auto& host = flow.normalizedHost();
        const std::string lower = HostInput::normalizedHost(rule.remote.text());
        switch (rule.remote.kind()) {
            case RemoteMatcher::Kind::host: return host && *host == lower;
            // The added dot forces a label boundary: example.com ends with ample.com but not with
            // .ample.com.
            case RemoteMatcher::Kind::domain: return host && (*host == lower || host->ends_with("." + lower));
            case RemoteMatcher::Kind::ip: {
                const auto ip = IPAddress::parse(rule.remote.text());
                return ip && flow.address() && *flow.address() == *ip;
            }
            case RemoteMatcher::Kind::cidr: {
                const auto range = CIDR::parse(rule.remote.text());
                return range && flow.address() && range->contains(*flow.address());
            }
            case RemoteMatcher::Kind::any: return true;
        }
        return false;
    }

    // The weight counts ten thousands: 3 for an app plus 3 for a host or address, 2 for a domain
    // or range, 1 for any. An app with a host gives 60000, and the domain example.com gives 20011
    // from its 11 characters. A schedule adds 5000, half a weight step, so a scheduled rule for
    // example.com reaches 25011 and still loses to a plain host at 30000.
    static std::int64_t score(const Rule& rule) {
        const std::string lower = HostInput::normalizedHost(rule.remote.text());
        std::int64_t weight = rule.app ? 3 : 0;
        std::int64_t detail = 0;
        switch (rule.remote.kind()) {
            case RemoteMatcher::Kind::host:
            case RemoteMatcher::Kind::ip: weight += 3; break;
            case RemoteMatcher::Kind::domain:
                weight += 2;
                detail = static_cast<std::int64_t>(unicode::characterCount(lower));
                break;
            case RemoteMatcher::Kind::cidr: {
                const auto range = CIDR::parse(rule.remote.text());
                weight += 2;
                // Dereferencing is sound because bestMatch scores only rules that passed matches,
                // which requires the range to parse. The factor 4 puts both families on one scale:
                // an IPv4 /32 and an IPv6 /128 each give 128.
                detail = range->prefixLength * (range->network.family() == IPAddress::Family::v4 ? 4 : 1);
                break;
            }
            case RemoteMatcher::Kind::any: weight += 1; break;
        }
        return 10'000 * weight + detail + (rule.schedule ? 5'000 : 0);
    }

    // Unlike the domain walk in bestMatch, this stops before the last label. For x.evil.example it
    // tries the full name and then evil.example, but not example, so a one-label entry matches
    // nothing.
    bool walkFindsThreat(std::string host) const {
        while (host.find('.') != std::string::npos) {
            if (std::ranges::find(threatDomains_, host) != threatDomains_.end()) return true;
            host = host.substr(host.find('.') + 1);
        }
        return false;
    }

    bool isThreat(const FlowContext& flow) const {
        const auto& host = flow.normalizedHost();
        // A host that is itself an IP literal skips the name walk. The names are searched before
        // the private address check, so a listed name is a threat even when it resolves to a
        // private address.
        if (!threatDomains_.empty() && host && !IPAddress::parse(*host) && walkFindsThreat(std::string(*host)))
            return true;
        // Clears private addresses before the list is read, even if a listed range covers them.
        if (!flow.address() || flow.address()->isPrivate()) return false;
        for (const auto& entry : in_.threatIPs) {
            if (entry.find('/') != std::string::npos) {
                const auto range = CIDR::parse(entry);
                // Entries that do not parse are skipped. Single addresses are compared by their
                // printed form, ranges by containment.
                if (range && range->contains(*flow.address())) return true;
            } else if (const auto address = IPAddress::parse(entry);
                       address && address->description() == flow.address()->description()) {
                return true;
            }
        }
        return false;
    }

    std::optional<UUID> shieldRuleID(const FlowContext& flow, const Rule* matched) const {
        if (flow.direction == Direction::inbound || (flow.address() && flow.address()->isPrivate()))
            return std::nullopt;
        // Stands before the list and rule checks, so neither an empty shield set nor an allow rule
        // lifts it.
        if (in_.safariOnly && Shields::isOtherBrowser(flow.app().signingID)) return Shields::safariOnlyRuleID;
        const ShieldSet& shields = *in_.shields;
        if (shields.lists().empty()) return std::nullopt;
        // An allow by host or domain name overrides the shields, with or without an app. An allow
        // by address, range or any remote does not.
        if (matched && matched->action == Action::allow &&
            (matched->remote.kind() == RemoteMatcher::Kind::host ||
             matched->remote.kind() == RemoteMatcher::Kind::domain)) {
            return std::nullopt;
        }
        const auto shield = shields.match(
            flow.normalizedHost() ? std::optional<std::string_view>(*flow.normalizedHost()) : std::nullopt);
        return shield ? std::optional<UUID>(Shields::ruleID(*shield)) : std::nullopt;
    }

    // Blocks an outbound flow of an agent whose destination is not in its recorded baseline. An
    // agent without a baseline is left alone, while an empty baseline makes every destination with
    // a usable key new.
    bool agentGuardBlocks(const FlowContext& flow, const Rule* matched) const {
        if (!policy_.agentGuard || flow.direction != Direction::outbound || SecurityPolicy::isEssential(flow))
            return false;
        if (!flow.agentID || !in_.agentBaselines.contains(*flow.agentID)) return false;
        // A deny is left for decide to report under its own ID, and an allow that names a remote
        // counts as approval. An allow for any remote does not lift the guard.
        if (matched && (matched->action == Action::deny || matched->remote.kind() != RemoteMatcher::Kind::any))
            return false;
        const std::string key =
            AgentBaseline::destinationKey(flow.normalizedHost() ? *flow.normalizedHost() : flow.remoteIP());
        const auto& baseline = in_.agentBaselines.at(*flow.agentID);
        return !key.empty() && std::ranges::find(baseline, key) == baseline.end();
    }

    RuleEngine::Inputs in_;
    // Configured rules first, then blocklist rules. This order picks the first quick match and
    // breaks full ties.
    std::vector<Rule> rules_;
    std::vector<std::string> threatDomains_;
    SecurityPolicy policy_;
};

// Draws rules, settings and flows from small pools, so that matches, ties and overlaps are common.
class Generator {
public:
    // The same seed repeats the same rounds only within one build, since the standard leaves the
    // distributions' algorithms and the order of evaluating function arguments open.
    explicit Generator(unsigned seed) : random_(seed) {}

    template <class T>
    const T& pick(const std::vector<T>& pool) {
        // The distribution includes both ends, hence size minus one; the pool must not be empty.
        // The result refers into the pool, so callers that pass a temporary have to copy it within
        // the same expression.
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random_)];
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    AppIdentity app() {
        return pick(std::vector<AppIdentity>{signedApp("com.example.App"), signedApp("com.example.App.helper"),
                                             signedApp("com.example.Other"), platformApp("curl"), unsignedApp(),
                                             signedApp("org.mozilla.firefox", "FIREFOX123"),
                                             platformApp("com.apple.Safari")});
    }

    // The pools mix valid text with awkward forms: upper case and a trailing dot, an empty host,
    // an IPv4-mapped address, an octet of 300, and a /33 prefix on an IPv4 range. Both engines
    // must treat the unusable ones alike.
    Rule rule() {
        const std::vector<std::string> hosts = {
            "example.com",  "Mail.Example.com.", "a.b.example.com", "com",        "example.org",
            "evil.example", "gaming.example",    "new.example",     "github.com", ""};
        const std::vector<std::string> addresses = {"93.184.216.34",        "203.0.113.77", "10.1.1.1", "2001:db8::5",
                                                    "::ffff:93.184.216.34", "300.1.1.1",    "fe80::1"};
        const std::vector<std::string> ranges = {
            "93.184.216.0/24", "93.0.0.0/8", "10.0.0.0/8",     "2001:db8::/32",   "0.0.0.0/0", "::/0",
            "192.168.0.0/16",  "bad/8",      "203.0.113.0/33", "93.184.216.34/32"};
        Rule rule = makeRule(RemoteMatcher::any(), chance(0.5) ? Action::allow : Action::deny,
                             chance(0.5) ? std::optional<AppIdentity>(app()) : std::nullopt,
                             pick(std::vector<double>{1, 2, 3}));
        // Draws 0 to 4; 4 leaves the remote as any.
        switch (std::uniform_int_distribution<int>(0, 4)(random_)) {
            case 0: rule.remote = RemoteMatcher::host(pick(hosts)); break;
            case 1: rule.remote = RemoteMatcher::domain(pick(hosts)); break;
            case 2: rule.remote = RemoteMatcher::ip(pick(addresses)); break;
            case 3: rule.remote = RemoteMatcher::cidr(pick(ranges)); break;
            default: break;
        }
        rule.direction = pick(std::vector<Direction>{Direction::outbound, Direction::inbound, Direction::both});
        rule.proto = pick(std::vector<NetProto>{NetProto::tcp, NetProto::udp, NetProto::any});
        if (chance(0.3)) rule.port = pick(std::vector<PortRange>{{443, 443}, {1, 1024}, {8000, 8080}});
        if (chance(0.2)) rule.lifetime = Lifetime::untilAppQuits(pick(std::vector<std::int32_t>{100, 200}));
        rule.enabled = chance(0.9);
        if (chance(0.2))
            rule.schedule =
                pick(std::vector<RuleSchedule>{RuleSchedule::night, RuleSchedule::workHours, RuleSchedule::weekends});
        if (chance(0.3)) rule.profile = pick(std::vector<std::string>{"Work", "Home"});
        if (chance(0.1)) rule.setQuick(true);
        return rule;
    }

    // Starts from the fixture's defaults and switches each feature on by chance, so rounds cover
    // combinations of settings. The rule count can be zero, which leaves the later defaults of
    // decide to answer.
    RuleEngine::Inputs settings(const std::shared_ptr<const ShieldSet>& shields) {
        auto in = inputs();
        const int ruleCount = std::uniform_int_distribution<int>(0, 40)(random_);
        for (int i = 0; i < ruleCount; ++i) in.rules.push_back(rule());
        in.allowPlatformBinariesByDefault = chance(0.7);
        if (chance(0.5)) in.activeProfile = pick(std::vector<std::string>{"Work", "Home"});
        if (chance(0.5)) in.ipBlocklist = {"203.0.113.5", "10.0.0.0/8", " 2001:db8:1::/48 ", "junk"};
        in.killSwitch = chance(0.15);
        const auto levels = allCases<SecurityLevel>();
        in.securityLevel = pick(std::vector<SecurityLevel>(levels.begin(), levels.end()));
        if (chance(0.6)) {
            // Chosen to hit the flow pool at different depths: b.example.com is found one step
            // into a.b.example.com, evil.example one step into x.evil.example.
            in.threatDomains = {"evil.example", "Example.", "b.example.com"};
            in.threatIPs = {"203.0.113.0/24", "198.51.100.66", "2001:db8::/48", "10.0.0.0/8", "nonsense"};
        }
        if (chance(0.5)) in.shields = shields;
        in.safariOnly = chance(0.3);
        // Gives one agent a filled baseline and the other an empty one; the third name in the flow
        // pool has none, so each branch of the guard is reached.
        if (chance(0.7)) in.agentBaselines = {{"claude", {"example.com", "203.0.113.77"}}, {"cursor", {}}};
        return in;
    }

    FlowContext flow() {
        const std::vector<std::optional<std::string>> hosts = {std::nullopt,
                                                               "example.com",
                                                               "MAIL.example.com",
                                                               "a.b.example.com",
                                                               "x.evil.example",
                                                               "www.gaming.example",
                                                               "telemetry.example.net",
                                                               "new.example",
                                                               "10.0.0.1",
                                                               "doh.example",
                                                               "com",
                                                               ""};
        const std::vector<std::string> addresses = {"93.184.216.34", "203.0.113.77", "203.0.113.5", "198.51.100.66",
                                                    "10.1.1.1",      "192.168.1.20", "::1",         "2001:db8::5",
                                                    "2001:db8:1::9", "fe80::1",      "bad-ip"};
        // Outbound appears twice in its pool, so half of the flows are outbound. The date is
        // spread over seven days, so schedules are both active and inactive.
        FlowContext flow(
            app(), 4242, pick(hosts), pick(addresses),
            pick(std::vector<std::uint16_t>{25, 53, 80, 443, 445, 853, 8080}),
            pick(std::vector<NetProto>{NetProto::tcp, NetProto::udp, NetProto::any}),
            pick(std::vector<Direction>{Direction::outbound, Direction::outbound, Direction::inbound, Direction::both}),
            chance(0.3) ? std::optional<std::string>("example.org") : std::nullopt,
            Date{1'704'067'200 + std::uniform_real_distribution<double>(0, 7 * 86'400)(random_)});
        if (chance(0.4)) flow.agentID = pick(std::vector<std::string>{"claude", "cursor", "unknown-agent"});
        flow.fromExternalDrive = chance(0.1);
        return flow;
    }

private:
    std::mt19937 random_;
};

TEST(RuleEngineReference, GivesTheAnswersOfTheLiteralReading) {
    ShieldSet::Lists lists;
    lists.emplace(Shield::gaming, DomainHashSet::fromNames(std::vector<std::string>{"gaming.example"}));
    lists.emplace(Shield::adsTrackers, DomainHashSet::fromNames(std::vector<std::string>{"example.com"}));
    const auto shields = std::make_shared<const ShieldSet>(
        std::move(lists), DomainHashSet::fromNames(std::vector<std::string>{"doh.example"}));
    // Rules bound to pid 100 are live and those bound to 200 are expired, so both outcomes occur.
    const LifetimeContext lifetimes{[](std::int32_t pid, Date) { return pid == 100; }};

    Generator generate(20240101);
    for (int round = 0; round < 300; ++round) {
        const auto in = generate.settings(shields);
        const RuleEngine engine(in);
        const ReferenceEngine reference(in);
        for (int i = 0; i < 150; ++i) {
            const auto flow = generate.flow();
            const Rule* expected = reference.bestMatch(flow, lifetimes);
            const Rule* actual = engine.bestMatch(flow, lifetimes);
            // Checked before the rules are dereferenced. Each engine points into its own storage,
            // so the rules are then compared by value, and the first difference ends the test with
            // its round and flow.
            ASSERT_EQ(actual == nullptr, expected == nullptr) << "round " << round << " flow " << i;
            if (expected) {
                ASSERT_EQ(*actual, *expected) << "round " << round << " flow " << i;
            }
            // Compared as well as the match, because the checks around the rule can overrule it.
            ASSERT_EQ(engine.decide(flow, lifetimes), reference.decide(flow, lifetimes))
                << "round " << round << " flow " << i;
        }
    }
}

}  // namespace
}  // namespace tolva
