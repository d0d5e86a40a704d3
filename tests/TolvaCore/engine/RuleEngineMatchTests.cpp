/*
 * Builds a small RuleEngine for each table case and checks which rule bestMatch picks for a
 * hand-made flow. In the first two tests a case names its winner by index in its own rule list, so
 * the order of rules inside a case is part of what is tested. Ranking and ties come first, then
 * flows whose program is unidentified, then the single conditions of one rule, and last rules tied
 * to a process that has quit. Which processes live is passed to bestMatch on each call rather than
 * stored in the engine.
 */
#include <gtest/gtest.h>

#include "TolvaCore/engine/EngineFixtures.h"
#include "engine/RuleEngine.h"

namespace tolva {
namespace {

using namespace engine_test;

// Copies the winning rule out by value, because the engine that was searched is a local and is
// gone on return. An empty result means that no rule matched.
std::optional<Rule> governing(const std::vector<Rule>& rules, const FlowContext& flow) {
    const RuleEngine engine(inputs(rules));
    const Rule* rule = engine.bestMatch(flow, everyProcessAlive());
    return rule ? std::optional<Rule>(*rule) : std::nullopt;
}

TEST(RuleEngineMatch, TheMostSpecificRuleGovernsAndTiesPreferDenyThenTheNewest) {
    const AppIdentity app = signedApp("com.example.App");
    const auto flow = makeFlow("mail.example.com", "93.184.216.34", 443, app);
    struct Case {
        const char* name;
        std::vector<Rule> rules;
        std::size_t expected;
    };
    // The weights in ReferenceEngine::score explain the winners: a host or address gives 30000 and
    // any remote with an app 40000; domain com gives 20003 against 20011 for example.com; an IPv4
    // /8 gives 20032, a /24 20096 and a /28 20112. The last argument of makeRule is the creation
    // time, so the deny dated 1 beats the allow dated 5 although it is older.
    const Case cases[] = {
        {"host beats domain",
         {makeRule(RemoteMatcher::domain("example.com"), Action::deny),
          makeRule(RemoteMatcher::host("mail.example.com"), Action::allow)},
         1},
        {"app on any beats host without app",
         {makeRule(RemoteMatcher::host("mail.example.com"), Action::deny),
          makeRule(RemoteMatcher::any(), Action::allow, app)},
         1},
        {"longer domain beats shorter",
         {makeRule(RemoteMatcher::domain("com"), Action::deny),
          makeRule(RemoteMatcher::domain("example.com"), Action::allow)},
         1},
        {"equal score: deny wins, older or not",
         {makeRule(RemoteMatcher::host("mail.example.com"), Action::allow, std::nullopt, 5),
          makeRule(RemoteMatcher::host("mail.example.com"), Action::deny, std::nullopt, 1)},
         1},
        {"equal score: deny found first stays",
         {makeRule(RemoteMatcher::host("mail.example.com"), Action::deny, std::nullopt, 1),
          makeRule(RemoteMatcher::host("mail.example.com"), Action::allow, std::nullopt, 9)},
         0},
        {"equal allows: the later one",
         {makeRule(RemoteMatcher::any(), Action::allow, std::nullopt, 9),
          makeRule(RemoteMatcher::any(), Action::allow, std::nullopt, 5)},
         0},
        {"equal allows and dates: first found",
         {makeRule(RemoteMatcher::any(), Action::allow, std::nullopt, 5),
          makeRule(RemoteMatcher::any(), Action::allow, std::nullopt, 5)},
         0},
        // Candidates are gathered host list first, then the domain walk from the longest suffix.
        {"host list is found before the domains",
         {makeRule(RemoteMatcher::domain("mail.example.com"), Action::allow, std::nullopt, 5),
          makeRule(RemoteMatcher::host("MAIL.example.com"), Action::allow, std::nullopt, 5),
          makeRule(RemoteMatcher::domain("mail.example.com"), Action::allow, std::nullopt, 5)},
         1},
        {"an address rule beats a range",
         {makeRule(RemoteMatcher::cidr("93.184.216.0/24"), Action::deny),
          makeRule(RemoteMatcher::ip("93.184.216.34"), Action::allow)},
         1},
        {"a longer range beats a shorter",
         {makeRule(RemoteMatcher::cidr("93.184.216.32/28"), Action::allow),
          makeRule(RemoteMatcher::cidr("93.0.0.0/8"), Action::deny)},
         0},
        {"a domain rule for com covers every .com host", {makeRule(RemoteMatcher::domain("com"), Action::deny)}, 0},
        {"a quick rule beats a more specific one",
         {makeRule(RemoteMatcher::host("mail.example.com"), Action::allow, app),
          quick(makeRule(RemoteMatcher::any(), Action::deny))},
         1},
        {"the first matching quick rule wins",
         {quick(makeRule(RemoteMatcher::host("other.example"), Action::deny)),
          quick(makeRule(RemoteMatcher::any(), Action::allow, app)),
          quick(makeRule(RemoteMatcher::any(), Action::deny))},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional is unequal to any rule, so a case where nothing matches fails here
        // instead of dereferencing null.
        EXPECT_EQ(governing(c.rules, flow), c.rules[c.expected]);
    }
}

// A flow whose program cannot be known may be any program's: every rule that denies holds for
// it, whatever app it names, in each index; a rule that allows one app does not; rules for every
// app hold as for any flow.
TEST(RuleEngineMatch, AnUnidentifiedProgramIsUnderEveryDenyAndNoAppsAllow) {
    const AppIdentity other = signedApp("com.example.Other");
    auto flow = makeFlow("mail.example.com", "93.184.216.34", 443, AppIdentity::unknown);
    // This flag, not the unknown identity, brings in other apps' denies: the loop below clears it,
    // keeps the identity, and expects those rules to stop applying.
    flow.unidentified = true;
    struct Case {
        const char* name;
        std::vector<Rule> rules;
        std::optional<std::size_t> expected;
    };
    // Being unidentified widens only the app test. A deny for other.example still needs that host,
    // so it does not govern here. In the mixed case the app's deny on any remote beats the allow
    // for the exact host, just as 40000 beats 30000 in the usual scoring.
    const Case cases[] = {
        {"another app's deny for the host",
         {makeRule(RemoteMatcher::host("mail.example.com"), Action::deny, other)},
         0},
        {"another app's deny for the domain", {makeRule(RemoteMatcher::domain("example.com"), Action::deny, other)}, 0},
        {"another app's deny for the address", {makeRule(RemoteMatcher::ip("93.184.216.34"), Action::deny, other)}, 0},
        {"another app's deny for the range", {makeRule(RemoteMatcher::cidr("93.184.0.0/16"), Action::deny, other)}, 0},
        {"another app's deny anywhere", {makeRule(RemoteMatcher::any(), Action::deny, other)}, 0},
        {"another app's quick deny", {quick(makeRule(RemoteMatcher::any(), Action::deny, other))}, 0},
        {"an app's allow, beside its deny elsewhere",
         {makeRule(RemoteMatcher::any(), Action::allow, other),
          makeRule(RemoteMatcher::host("other.example"), Action::deny, other)},
         std::nullopt},
        {"an app's quick allow", {quick(makeRule(RemoteMatcher::any(), Action::allow, other))}, std::nullopt},
        {"an app's deny over every app's allow",
         {makeRule(RemoteMatcher::host("mail.example.com"), Action::allow),
          makeRule(RemoteMatcher::any(), Action::deny, other)},
         1},
        {"every app's allow", {makeRule(RemoteMatcher::host("mail.example.com"), Action::allow)}, 0},
        {"a deny for another port",
         {[&] {
             // The range 80 to 80 is a single port and the flow uses 443, so the deny must fail on
             // its port although its app test is waived.
             auto rule = makeRule(RemoteMatcher::any(), Action::deny, other);
             rule.port = PortRange{80, 80};
             return rule;
         }()},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = c.expected ? std::optional<Rule>(c.rules[*c.expected]) : std::nullopt;
        EXPECT_EQ(governing(c.rules, flow), expected);
        // The same program, known, is under none of another app's rules.
        auto known = flow;
        known.unidentified = false;
        for (const auto& rule : c.rules) {
            // Rules without an app are passed over, since they may well govern the known flow.
            // ADD_FAILURE does not stop the test, so the remaining rules and cases are still
            // checked.
            if (rule.app && governing(c.rules, known) == rule) ADD_FAILURE() << "another app's rule held";
        }
    }
}

TEST(RuleEngineMatch, EachTestOfOneRuleMustPass) {
    const AppIdentity app = signedApp("com.example.App");
    // Returns a fresh rule on each call, so a change made for one case cannot leak into another.
    auto base = [&] { return makeRule(RemoteMatcher::host("example.com"), Action::allow, app); };
    auto with = [&](auto change) {
        Rule rule = base();
        change(rule);
        return rule;
    };
    const auto flow = makeFlow("example.com", "93.184.216.34", 8080, app);
    struct Case {
        const char* name;
        Rule rule;
        bool matches;
    };
    // Each case alters one field of a rule that otherwise fits, so a failure points at one
    // condition. The schedule cases depend on the default date that makeFlow gives the flow. For
    // ample.com, the text of example.com does end in it, but a domain must start at a label
    // boundary.
    const Case cases[] = {
        {"all fit", base(), true},
        {"disabled", with([](Rule& r) { r.enabled = false; }), false},
        {"other direction", with([](Rule& r) { r.direction = Direction::inbound; }), false},
        {"both directions", with([](Rule& r) { r.direction = Direction::both; }), true},
        {"other app", with([](Rule& r) { r.app = signedApp("com.example.Other"); }), false},
        {"same app key through a helper", with([](Rule& r) { r.app = signedApp("com.example.App.helper"); }), true},
        {"other protocol", with([](Rule& r) { r.proto = NetProto::udp; }), false},
        {"same protocol", with([](Rule& r) { r.proto = NetProto::tcp; }), true},
        {"port range upper bound", with([](Rule& r) {
             // Both ends of a port range are inclusive: 8080 must match as the upper bound here
             // and as the lower bound in the next case, while 8000 to 8079 just misses it.
             r.port = PortRange{8000, 8080};
         }),
         true},
        {"port range lower bound", with([](Rule& r) {
             r.port = PortRange{8080, 9000};
         }),
         true},
        {"port outside", with([](Rule& r) {
             r.port = PortRange{8000, 8079};
         }),
         false},
        {"work hours on a Monday noon", with([](Rule& r) { r.schedule = RuleSchedule::workHours; }), true},
        {"at night only", with([](Rule& r) { r.schedule = RuleSchedule::night; }), false},
        {"other host", with([](Rule& r) { r.remote = RemoteMatcher::host("www.example.com"); }), false},
        {"ample.com does not cover example.com", with([](Rule& r) { r.remote = RemoteMatcher::domain("ample.com"); }),
         false},
        {"address", with([](Rule& r) { r.remote = RemoteMatcher::ip("93.184.216.34"); }), true},
        {"range of the other family", with([](Rule& r) { r.remote = RemoteMatcher::cidr("::/0"); }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine holds this one rule, so a null result can only mean that the rule did not
        // match.
        const RuleEngine engine(inputs({c.rule}));
        EXPECT_EQ(engine.bestMatch(flow, everyProcessAlive()) != nullptr, c.matches);
    }

    // A flow whose protocol is `any` matches rules of every protocol.
    const RuleEngine udpOnly(inputs({with([](Rule& r) { r.proto = NetProto::udp; })}));
    EXPECT_NE(udpOnly.bestMatch(makeFlow("example.com", "93.184.216.34", 443, app, Direction::outbound, NetProto::any),
                                everyProcessAlive()),
              nullptr);
    // A host rule never matches a flow without a host, nor an address rule one without an address.
    const RuleEngine hostAndAddress(
        inputs({base(), with([](Rule& r) { r.remote = RemoteMatcher::ip("93.184.216.34"); })}));
    // The base rule fails for want of a host, and the address rule because the remote text does
    // not parse as an address.
    EXPECT_EQ(hostAndAddress.bestMatch(makeFlow(std::nullopt, "not-an-address", 8080, app), everyProcessAlive()),
              nullptr);
}

TEST(RuleEngineMatch, RulesOfAQuitAppAreNotLive) {
    const AppIdentity app = signedApp("com.example.App");
    Rule quickOfQuitApp = quick(makeRule(RemoteMatcher::any(), Action::deny, app));
    quickOfQuitApp.lifetime = Lifetime::untilAppQuits(77);
    Rule ordinaryOfQuitApp = makeRule(RemoteMatcher::host("example.com"), Action::deny, app);
    ordinaryOfQuitApp.lifetime = Lifetime::untilAppQuits(77);
    const Rule fallback = makeRule(RemoteMatcher::any(), Action::allow);
    // With both app rules live, the quick one wins before any scoring. With only the quick one
    // gone, the ordinary one would still beat the fallback, so reaching the fallback proves that
    // both were dropped.
    const RuleEngine engine(inputs({quickOfQuitApp, ordinaryOfQuitApp, fallback}));

    const auto flow = makeFlow("example.com", "93.184.216.34", 443, app);
    const LifetimeContext quit{[](std::int32_t pid, Date) { return pid != 77; }};
    EXPECT_EQ(*engine.bestMatch(flow, quit), fallback);
    // The same engine gives another answer once pid 77 counts as alive, so liveness must be judged
    // at each call and not fixed when the engine is built.
    EXPECT_EQ(*engine.bestMatch(flow, everyProcessAlive()), quickOfQuitApp);
}

}  // namespace
}  // namespace tolva
