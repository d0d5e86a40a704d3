/*
 * Runs a table of flows through RuleEngine::decide and compares each result with the expected
 * decision. A row carries a setup function that changes a fresh set of default inputs, a flow, and
 * the decision with the id of the rule behind it, if there is one. Rows are grouped by stage: kill
 * switch, quick rules, exemption, threats, shields, modes, agent guard and defaults. The rules are
 * constants made once, because their ids are random and a row's setup and expectation must name
 * the same one. A last test asks isThreatHost directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TolvaCore/engine/EngineFixtures.h"
#include "engine/RuleEngine.h"

namespace tolva {
namespace {

using namespace engine_test;

UUID reasonID(SecurityPolicy::Reason reason) { return SecurityPolicy::ruleID(reason); }

// makeFlow has no parameter for the agent, so the id is set afterwards. It has to equal the key
// under which agentMode files the known destinations.
FlowContext agentFlow(std::optional<std::string> host, std::string ip, std::uint16_t port = 443) {
    auto flow = makeFlow(std::move(host), std::move(ip), port, signedApp("com.anthropic.claude"));
    flow.agentID = "claude";
    return flow;
}

// The host comes last here, not first as in makeFlow, so it can be left out.
FlowContext inbound(std::string ip, std::uint16_t port, std::optional<std::string> host = std::nullopt) {
    return makeFlow(std::move(host), std::move(ip), port, signedApp("com.example.Server"), Direction::inbound);
}

// Every shield lists "<shield name>.example"; the guard lists a DNS-over-HTTPS resolver.
std::shared_ptr<const ShieldSet> everyShield() {
    // One name per shield, built from its raw value, such as gaming.example. The end of
    // decisionTable builds its hosts the same way, so the two must change together.
    ShieldSet::Lists lists;
    for (const Shield shield : allCases<Shield>()) {
        lists.emplace(shield,
                      DomainHashSet::fromNames(std::vector<std::string>{std::string(rawValue(shield)) + ".example"}));
    }
    // The second argument is the guard's list, which belongs to no single shield; the table
    // expects a flow to doh.example to be denied under the nsfw shield's id.
    return std::make_shared<const ShieldSet>(std::move(lists),
                                             DomainHashSet::fromNames(std::vector<std::string>{"doh.example"}));
}

// Equal to makeFlow's default app, so rules bound to it match flows that name no other app. It has
// to stay above the rules: constants in one source file are initialised from top to bottom, and
// the rules copy it.
const AppIdentity app = signedApp("com.example.App");
// Naming the app is enough to lift the coffee shop mode's denial of port 445 on the LAN, but not a
// shield: for that a rule must also name the host or domain.
const Rule allowAppAnywhere = makeRule(RemoteMatcher::any(), Action::allow, app);
const Rule allowAnyone = makeRule(RemoteMatcher::any(), Action::allow);
// Differs from the next rule only in naming no app. At a.evil.example this one loses to the threat
// list, while the next is exempt and decides.
const Rule allowEvilHost = makeRule(RemoteMatcher::host("a.evil.example"), Action::allow);
const Rule allowEvilHostForApp = makeRule(RemoteMatcher::host("a.evil.example"), Action::allow, app);
// Made separately, so it has an id of its own and a row can tell it from allowEvilHost. It names
// no app; being quick is what carries it past the threat list.
const Rule quickAllowEvil = quick(makeRule(RemoteMatcher::host("a.evil.example"), Action::allow));
// Used wrapped in quick(), which changes its own copy and leaves the id alone, so the expected
// denial can still refer to denyEverything.id.
const Rule denyEverything = makeRule(RemoteMatcher::any(), Action::deny);
// Overrides the gaming shield without naming an app, because it names the host.
const Rule allowGamingHost = makeRule(RemoteMatcher::host("gaming.example"), Action::allow);
const Rule allowGamingDomainForApp = makeRule(RemoteMatcher::domain("gaming.example"), Action::allow, app);
// The address that the gaming rows connect to. Allowing it does not lift the shield, which goes by
// name.
const Rule allowGamingAddress = makeRule(RemoteMatcher::ip("198.51.100.20"), Action::allow);
// Bound to no app or agent, whatever the name suggests. new.example is absent from agentMode's
// baseline, so without a rule naming it the guard would deny the flow. allowAnyone, which names no
// destination, does not lift the guard.
const Rule allowNewForAgent = makeRule(RemoteMatcher::host("new.example"), Action::allow);
// Expected to answer with its own id instead of the guard's, which shows that a matching deny rule
// decides first.
const Rule denyNewForAgent = makeRule(RemoteMatcher::host("new.example"), Action::deny);

struct Case {
    // A bare pointer: the text must end in a null character and outlive the table. String literals
    // do both.
    const char* name;
    // Applied to fresh default inputs just before the row's engine is built, so it sets only what
    // differs from the defaults.
    std::function<void(RuleEngine::Inputs&)> setup;
    FlowContext flow;
    Decision expected;
};

auto level(SecurityLevel securityLevel, std::vector<Rule> list = {}) {
    // Captures by copy, since the parameters are gone by the time a row runs its setup. The list
    // is copied again into the inputs, so the setup can be run more than once.
    return [=](RuleEngine::Inputs& in) {
        in.securityLevel = securityLevel;
        in.rules = list;
    };
}
auto killSwitch(std::vector<Rule> list) {
    return [list](RuleEngine::Inputs& in) {
        in.killSwitch = true;
        in.rules = list;
    };
}
auto threats(std::vector<Rule> list = {}) {
    return [list](RuleEngine::Inputs& in) {
        in.threatDomains = {"evil.example", "example", "10.0.0.1"};
        in.threatIPs = {"203.0.113.0/24", "10.0.0.0/8", "198.51.100.66"};
        in.rules = list;
    };
}
auto shields(std::vector<Rule> list = {}) {
    return [list](RuleEngine::Inputs& in) {
        // A new set for each row, with the lists for all shields loaded.
        in.shields = everyShield();
        in.rules = list;
    };
}
auto agentMode(std::vector<Rule> list = {}) {
    return [list](RuleEngine::Inputs& in) {
        in.securityLevel = SecurityLevel::agent;
        // One name and one address. The name also covers api.github.com, which shares its
        // registrable domain; the address serves the flow that has no host. Both rows end in ask,
        // not allow: being known only keeps the guard from denying.
        in.agentBaselines = {{"claude", {"github.com", "203.0.113.80"}}};
        in.rules = list;
    };
}

std::vector<Case> decisionTable() {
    using R = SecurityPolicy::Reason;
    // Leaves the inputs as inputs() made them, for rows about the defaults.
    const auto none = [](RuleEngine::Inputs&) {};
    std::vector<Case> cases = {
        // Kill switch, before everything but private destinations.
        {"kill switch: public address", killSwitch({allowAnyone, quick(allowAppAnywhere)}),
         makeFlow("example.com", "203.0.113.5"), Decision::deny(RuleEngine::killSwitchRuleID)},
        {"kill switch: no address", killSwitch({allowAnyone}), makeFlow("example.com", "example.com"),
         Decision::deny(RuleEngine::killSwitchRuleID)},
        {"kill switch: private address goes on", killSwitch({allowAnyone}), makeFlow(std::nullopt, "192.168.1.10"),
         Decision::allow(allowAnyone.id)},
        {"kill switch: loopback goes on", killSwitch({}), makeFlow(std::nullopt, "::1"), Decision::ask()},

        // Quick rules skip threats, shields, modes and the agent guard.
        {"quick allow beats the threat list", threats({quickAllowEvil}), makeFlow("a.evil.example", "93.184.216.34"),
         Decision::allow(quickAllowEvil.id)},
        {"quick deny beats a default allow", level(SecurityLevel::home, {quick(denyEverything)}),
         makeFlow(std::nullopt, "192.168.1.2", 53, platformApp("mDNSResponder")), Decision::deny(denyEverything.id)},

        // Exemption: an allow naming the app.
        {"plain allow loses to the threat list", threats({allowEvilHost}), makeFlow("a.evil.example", "93.184.216.34"),
         Decision::deny(RuleEngine::threatRuleID)},
        {"app allow is exempt from threats", threats({allowEvilHostForApp}),
         makeFlow("a.evil.example", "93.184.216.34"), Decision::allow(allowEvilHostForApp.id)},
        {"app allow anywhere is exempt from the mode", level(SecurityLevel::coffeeShop, {allowAppAnywhere}),
         makeFlow(std::nullopt, "192.168.1.20", 445), Decision::allow(allowAppAnywhere.id)},
        {"app allow anywhere still meets the shields", shields({allowAppAnywhere}),
         makeFlow("nsfw.example", "198.51.100.20"), Decision::deny(Shields::ruleID(Shield::nsfw))},

        // Threat names and addresses.
        {"listed domain", threats(), makeFlow("evil.example", "93.184.216.34"),
         Decision::deny(RuleEngine::threatRuleID)},
        {"subdomain of a listed domain", threats(), makeFlow("A.Evil.Example.", "93.184.216.34"),
         Decision::deny(RuleEngine::threatRuleID)},
        {"a last label alone is never looked up", threats(), makeFlow("good.example", "93.184.216.34"),
         Decision::ask()},
        {"an address as host is not a name", threats(), makeFlow("10.0.0.1", "93.184.216.34"), Decision::ask()},
        {"listed range", threats(), makeFlow(std::nullopt, "203.0.113.77"), Decision::deny(RuleEngine::threatRuleID)},
        {"listed address behind an unlisted name", threats(), makeFlow("fine.test", "198.51.100.66"),
         Decision::deny(RuleEngine::threatRuleID)},
        {"private addresses are never looked up", threats(), makeFlow(std::nullopt, "10.1.1.1"), Decision::ask()},
        {"a listed name at a private address", threats(), makeFlow("x.evil.example", "10.1.1.1"),
         Decision::deny(RuleEngine::threatRuleID)},

        // Shields and their overrides.
        {"shields skip inbound flows", shields(), inbound("198.51.100.20", 443, "gaming.example"), Decision::allow()},
        {"shields skip private addresses", shields(), makeFlow("gaming.example", "192.168.0.9"), Decision::ask()},
        {"host allow overrides a shield", shields({allowGamingHost}), makeFlow("gaming.example", "198.51.100.20"),
         Decision::allow(allowGamingHost.id)},
        {"domain allow of the app overrides a shield", shields({allowGamingDomainForApp}),
         makeFlow("www.gaming.example", "198.51.100.20"), Decision::allow(allowGamingDomainForApp.id)},
        {"address allow does not override a shield", shields({allowGamingAddress}),
         makeFlow("gaming.example", "198.51.100.20"), Decision::deny(Shields::ruleID(Shield::gaming))},
        {"bypass guard", shields(), makeFlow("doh.example", "198.51.100.20"),
         Decision::deny(Shields::ruleID(Shield::nsfw))},
        {"safari only: another browser", [](RuleEngine::Inputs& in) { in.safariOnly = true; },
         makeFlow("example.com", "93.184.216.34", 443, signedApp("org.mozilla.firefox")),
         Decision::deny(Shields::safariOnlyRuleID)},
        {"safari only: the system's own browser", [](RuleEngine::Inputs& in) { in.safariOnly = true; },
         makeFlow("example.com", "93.184.216.34", 443, platformApp("firefox-esr")), Decision::allow()},

        // Security modes.
        {"coffee shop: sharing port on the LAN", level(SecurityLevel::coffeeShop),
         makeFlow(std::nullopt, "192.168.1.20", 445), Decision::deny(reasonID(R::lanService))},
        {"coffee shop: mail in the clear", level(SecurityLevel::coffeeShop),
         makeFlow(std::nullopt, "93.184.216.34", 25), Decision::deny(reasonID(R::plaintext))},
        {"coffee shop: inbound", level(SecurityLevel::coffeeShop), inbound("93.184.216.34", 445),
         Decision::deny(reasonID(R::inbound))},
        {"home: inbound", level(SecurityLevel::home), inbound("93.184.216.34", 445), Decision::allow()},
        {"paranoid: unsigned app", level(SecurityLevel::paranoid),
         makeFlow(std::nullopt, "93.184.216.34", 443, unsignedApp()), Decision::deny(reasonID(R::unsignedApp))},
        {"paranoid: telemetry", level(SecurityLevel::paranoid), makeFlow("telemetry.example.com", "93.184.216.34"),
         Decision::deny(reasonID(R::telemetry))},
        {"paranoid: web in the clear", level(SecurityLevel::paranoid), makeFlow(std::nullopt, "93.184.216.34", 8080),
         Decision::deny(reasonID(R::plaintext))},
        {"paranoid: platform binaries must be approved", level(SecurityLevel::paranoid),
         makeFlow(std::nullopt, "93.184.216.34", 443, platformApp("curl")), Decision::ask()},
        {"under attack: public 443", level(SecurityLevel::underAttack), makeFlow(std::nullopt, "93.184.216.34", 443),
         Decision::deny(reasonID(R::notExplicitlyAllowed))},
        {"under attack: DNS stays", level(SecurityLevel::underAttack), makeFlow(std::nullopt, "9.9.9.9", 53),
         Decision::allow()},
        {"under attack: DNS over TLS stays", level(SecurityLevel::underAttack), makeFlow(std::nullopt, "9.9.9.9", 853),
         Decision::allow()},
        {"under attack: LAN stays", level(SecurityLevel::underAttack), makeFlow(std::nullopt, "192.168.1.4", 443),
         Decision::allow()},
        {"under attack: explicit allow", level(SecurityLevel::underAttack, {allowAppAnywhere}),
         makeFlow(std::nullopt, "93.184.216.34", 443, app), Decision::allow(allowAppAnywhere.id)},

        // Agent guard.
        {"agent: new destination", agentMode(), agentFlow("api.new.example", "93.184.216.34"),
         Decision::deny(reasonID(R::agentNewDestination))},
        {"agent: known registrable domain", agentMode(), agentFlow("api.github.com", "93.184.216.34"), Decision::ask()},
        {"agent: known address without host", agentMode(), agentFlow(std::nullopt, "203.0.113.80"), Decision::ask()},
        {"agent: host allow", agentMode({allowNewForAgent}), agentFlow("new.example", "93.184.216.34"),
         Decision::allow(allowNewForAgent.id)},
        {"agent: allow anywhere still guarded", agentMode({allowAnyone}), agentFlow("new.example", "93.184.216.34"),
         Decision::deny(reasonID(R::agentNewDestination))},
        {"agent: a deny rule decides", agentMode({denyNewForAgent}), agentFlow("new.example", "93.184.216.34"),
         Decision::deny(denyNewForAgent.id)},
        {"agent: DNS is never guarded", agentMode(), agentFlow("new.example", "93.184.216.34", 53), Decision::ask()},
        {"agent: not under home", level(SecurityLevel::home), agentFlow("new.example", "93.184.216.34"),
         Decision::ask()},

        // Defaults.
        {"platform binary allowed by default", none, makeFlow(std::nullopt, "93.184.216.34", 443, platformApp("curl")),
         Decision::allow()},
        {"platform binary when the setting is off",
         [](RuleEngine::Inputs& in) { in.allowPlatformBinariesByDefault = false; },
         makeFlow(std::nullopt, "93.184.216.34", 443, platformApp("curl")), Decision::ask()},
        {"unsigned app at home", none, makeFlow(std::nullopt, "93.184.216.34", 443, unsignedApp()), Decision::ask()},
    };
    // Every shield denies its own list.
    for (const Shield shield : allCases<Shield>()) {
        // The host is a level below the listed name, so a match also needs the walk up to the
        // parent domain. The flow is outbound to a public address, since inbound flows and private
        // addresses skip the shields. Expecting the shield's own id shows that a list is tied to
        // the right shield.
        cases.push_back({rawValue(shield).data(), shields(),
                         makeFlow("www." + std::string(rawValue(shield)) + ".example", "198.51.100.20"),
                         Decision::deny(Shields::ruleID(shield))});
    }
    return cases;
}

TEST(RuleEngineDecision, FollowsTheDecisionOrder) {
    for (const auto& c : decisionTable()) {
        // Adds the row's name to a failure message; without it a mismatch would not say which row
        // it came from.
        SCOPED_TRACE(c.name);
        auto in = inputs();
        c.setup(in);
        const RuleEngine engine(in);
        // Not fatal, so one wrong row does not hide the rows after it.
        EXPECT_EQ(engine.decide(c.flow, everyProcessAlive()), c.expected);
        // Nothing is kept between calls.
        EXPECT_EQ(engine.decide(c.flow, everyProcessAlive()), c.expected);
    }
}

TEST(RuleEngineDecision, ThreatHostWalksTheNameOnly) {
    auto in = inputs();
    // The first call makes the setup with no rules, the second applies it to the inputs.
    threats()(in);
    const RuleEngine engine(in);
    // The name is lowercased and loses its final dot, then the walk goes from a.evil.example up to
    // evil.example, which is listed.
    EXPECT_TRUE(engine.isThreatHost("A.EVIL.example."));
    EXPECT_TRUE(engine.isThreatHost("evil.example"));
    // Listed, and still no match: the walk stops before a single label, even when that label is
    // the whole name.
    EXPECT_FALSE(engine.isThreatHost("example"));
    // This address is in the threat address list, which a lookup by name does not consult.
    EXPECT_FALSE(engine.isThreatHost("198.51.100.66"));
    // With no threat lists the same name is no threat, so the matches above come from the inputs
    // and not from anything built in.
    EXPECT_FALSE(RuleEngine(inputs()).isThreatHost("evil.example"));
}

}  // namespace
}  // namespace tolva
