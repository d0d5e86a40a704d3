/*
 * Checks what a RuleEngine holds once it is built, before most questions of decision order arise.
 * Each test fills an Inputs value, constructs an engine from it and looks inside through
 * RuleEngineTestPeer. Rules and blocklist entries end up in one of five places: the quick list,
 * the scanned list, or the indexes by host, domain and address. Threat lists are kept apart, as
 * names, address texts and ranges. The last test builds an engine around a single rule to read its
 * compiled form and score it.
 */
#include <gtest/gtest.h>

#include "TolvaCore/engine/EngineFixtures.h"
#include "TolvaCore/engine/RuleEngineTestPeer.h"
#include "engine/RuleEngine.h"

namespace tolva {
namespace {

using namespace engine_test;

// Adds up the entries of all five places, so a rule filed twice or dropped changes the total. The
// indexes are counted by entries() because size() counts distinct keys, and two rules for one
// address share a key.
std::size_t indexedCount(const RuleEngine& engine) {
    const RuleEngineTestPeer peer(engine);
    return peer.quick().size() + peer.scanned().size() + peer.byHost().entries().size() +
           peer.byDomain().entries().size() + peer.byIP().entries().size();
}

TEST(RuleEngineBuild, BlocklistEntriesBecomeDenyRulesWhereTheirDestinationSays) {
    auto in = inputs();
    // Six texts, four rules: the /8 and the IPv6 /32 are ranges to scan, while the plain address
    // and the IPv4 /32, once its spaces are trimmed, are single addresses. "bad" and the /40, too
    // long for IPv4, are dropped.
    in.ipBlocklist = {"10.0.0.0/8", "203.0.113.9", " 198.51.100.7/32 ", "2001:db8::/32", "bad", "10.0.0.0/40"};
    const RuleEngine engine(in);
    const RuleEngineTestPeer peer(engine);

    // Blocklist rules live only in the compiled places; rules() keeps to the rules passed in.
    EXPECT_TRUE(peer.rules().empty());
    ASSERT_EQ(peer.scanned().size(), 2u);
    EXPECT_EQ(peer.scanned()[0].rule.remote, RemoteMatcher::cidr("10.0.0.0/8"));
    EXPECT_EQ(peer.scanned()[1].rule.remote, RemoteMatcher::cidr("2001:db8::/32"));
    ASSERT_EQ(peer.byIP().size(), 2u);
    EXPECT_EQ(peer.byIP().find(AddressKey(*IPAddress::parse("203.0.113.9"))).size(), 1u);
    EXPECT_EQ(peer.byIP().find(AddressKey(*IPAddress::parse("198.51.100.7"))).size(), 1u);
    EXPECT_EQ(indexedCount(engine), 4u);

    const Rule rule = RuleEngine::blocklistRule("203.0.113.9");
    // The id is a constant shared by the blocklist's rules, so a decision tells that the blocklist
    // denied a flow but not which entry did.
    EXPECT_EQ(rule.id, RuleEngine::ipBlocklistRuleID);
    EXPECT_EQ(rule.id.uuidString(), "B10C0000-0000-4000-8000-000000000001");
    EXPECT_FALSE(rule.app);
    EXPECT_EQ(rule.direction, Direction::both);
    EXPECT_EQ(rule.remote, RemoteMatcher::ip("203.0.113.9"));
    EXPECT_FALSE(rule.port);
    EXPECT_EQ(rule.proto, NetProto::any);
    EXPECT_EQ(rule.action, Action::deny);
    EXPECT_EQ(rule.lifetime, Lifetime::forever());
    EXPECT_TRUE(rule.enabled);
    // A fixed date about 2,000 years before the reference date, so the rule does not depend on the
    // clock.
    EXPECT_EQ(rule.createdAt.timeIntervalSinceReferenceDate(), -63'114'076'800.0);
    EXPECT_EQ(rule.note, "Blocklist");
    EXPECT_FALSE(rule.profile || rule.group || rule.schedule || rule.quickFlag);

    EXPECT_EQ(engine.decide(makeFlow(std::nullopt, "10.9.9.9"), everyProcessAlive()),
              Decision::deny(RuleEngine::ipBlocklistRuleID));
    // Matches because blocklist rules have direction both; a rule from makeRule is outbound only.
    auto inbound = makeFlow(std::nullopt, "203.0.113.9", 22, signedApp("com.example.Server"), Direction::inbound);
    EXPECT_EQ(engine.decide(inbound, everyProcessAlive()), Decision::deny(RuleEngine::ipBlocklistRuleID));
}

TEST(RuleEngineBuild, RulesAreIndexedByDestinationAndUnparsableAddressesNowhere) {
    const std::vector<Rule> rules = {
        makeRule(RemoteMatcher::host("Example.COM."), Action::allow),
        makeRule(RemoteMatcher::domain("Example.org"), Action::deny),
        makeRule(RemoteMatcher::ip("192.0.2.1"), Action::deny),
        makeRule(RemoteMatcher::ip("::ffff:192.0.2.1"), Action::allow),
        makeRule(RemoteMatcher::ip("not-an-address"), Action::deny),
        makeRule(RemoteMatcher::cidr("192.0.2.0/33"), Action::deny),
        makeRule(RemoteMatcher::cidr("192.0.2.0/24"), Action::deny),
        makeRule(RemoteMatcher::any(), Action::allow),
        quick(makeRule(RemoteMatcher::host("q.example"), Action::deny)),
    };
    const RuleEngine engine(inputs(rules));
    const RuleEngineTestPeer peer(engine);

    // All nine rules are kept here in input order, including the two that cannot be parsed.
    EXPECT_EQ(peer.rules(), rules);
    // Nine rules less "not-an-address" and the /33: one by host, one by domain, two by address,
    // two scanned and one quick.
    EXPECT_EQ(indexedCount(engine), 7u);
    // The key is the normalised name: "Example.COM." was lowercased and lost its final dot.
    ASSERT_EQ(peer.byHost().find("example.com").size(), 1u);
    ASSERT_EQ(peer.byDomain().find("example.org").size(), 1u);
    // The IPv4-mapped text is the same address: both rules share one entry, in input order.
    const auto sameAddress = peer.byIP().find(AddressKey(*IPAddress::parse("192.0.2.1")));
    ASSERT_EQ(sameAddress.size(), 2u);
    EXPECT_EQ(sameAddress[0].rule, rules[2]);
    EXPECT_EQ(sameAddress[1].rule, rules[3]);
    // The /24 and the rule for any destination, in input order. The quick host rule is in neither
    // this list nor the host index.
    ASSERT_EQ(peer.scanned().size(), 2u);
    EXPECT_EQ(peer.scanned()[0].cidr, CIDR::parse("192.0.2.0/24"));
    ASSERT_EQ(peer.quick().size(), 1u);

    // Compares pointers: bestMatch returns the rule inside the engine's own index, so the result
    // must not outlive the engine. The rule for any destination matches this flow as well, but
    // scores 10,000 against the host rule's 30,000.
    EXPECT_EQ(engine.bestMatch(makeFlow("example.com", "93.184.216.34"), everyProcessAlive()),
              &peer.byHost().find("example.com")[0].rule);
    EXPECT_TRUE(peer.byHost().find("example.com")[0].matches(makeFlow("EXAMPLE.com.", "93.184.216.34"), engine));
}

TEST(RuleEngineBuild, OnlyRulesWithoutProfileOrOfTheActiveProfileTakePart) {
    auto ruleOf = [](std::optional<std::string> profile) {
        Rule rule = makeRule(RemoteMatcher::any(), Action::allow);
        rule.profile = std::move(profile);
        return rule;
    };
    // "Work" and "work" differ only in case, which shows that profile names are compared exactly.
    const std::vector<Rule> rules = {ruleOf(std::nullopt), ruleOf("Work"), ruleOf("Home"), ruleOf("work")};
    struct Case {
        std::optional<std::string> active;
        // Positions in `rules`. With "Work" active these are 0, which has no profile, and 1, but
        // not 3.
        std::vector<std::size_t> takingPart;
    };
    const Case cases[] = {{"Work", {0, 1}}, {"Home", {0, 2}}, {std::nullopt, {0}}, {"School", {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active.value_or("(none)"));
        auto in = inputs(rules);
        in.activeProfile = c.active;
        const RuleEngine engine(in);
        const RuleEngineTestPeer peer(engine);
        // Fatal, because the loop below indexes scanned() up to this size.
        ASSERT_EQ(peer.scanned().size(), c.takingPart.size());
        for (std::size_t i = 0; i < c.takingPart.size(); ++i) EXPECT_EQ(peer.scanned()[i].rule, rules[c.takingPart[i]]);
        // An inactive profile keeps a rule out of the compiled lists, not out of rules().
        EXPECT_EQ(peer.rules().size(), 4u);
    }
}

TEST(RuleEngineBuild, ThreatListsAreNormalisedAndUnparsableEntriesDropped) {
    auto in = inputs();
    in.threatDomains = {"Evil.Example.", "bad.test"};
    in.threatIPs = {"203.0.113.5", "::ffff:198.51.100.1", "2001:DB8::1", "198.51.100.0/24", "2001:db8:1::/48",
                    "nope",        "1.2.3.4/99"};
    const RuleEngine engine(in);
    const RuleEngineTestPeer peer(engine);
    EXPECT_EQ(peer.threatDomains().size(), 2u);
    EXPECT_TRUE(peer.threatDomains().contains("evil.example"));
    EXPECT_TRUE(peer.threatDomains().contains("bad.test"));
    EXPECT_EQ(peer.threatIPs(), (std::set<std::string>{"203.0.113.5", "198.51.100.1", "2001:db8::1"}));
    EXPECT_EQ(peer.threatCIDRs(),
              (std::vector<CIDR>{*CIDR::parse("198.51.100.0/24"), *CIDR::parse("2001:db8:1::/48")}));
}

TEST(RuleEngineBuild, WorkedSpecificityScores) {
    const AppIdentity app = signedApp("com.example.App");
    // Returns the compiled rule by value, since the engine that holds it ends with the lambda. The
    // engine has one rule, so the first place that is not empty holds it. The destination must be
    // parsable: otherwise nothing is indexed and the final [0] has no element to read.
    auto compiledOf = [](Rule rule) {
        const RuleEngine engine(inputs({std::move(rule)}));
        const RuleEngineTestPeer peer(engine);
        for (const auto* list : {&peer.scanned(), &peer.quick()}) {
            if (!list->empty()) return (*list)[0];
        }
        for (const auto* index : {&peer.byHost(), &peer.byDomain()}) {
            if (!index->isEmpty()) return index->entries()[0];
        }
        return peer.byIP().entries()[0];
    };
    const auto repeated = [](std::string_view piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += piece;
        return text;
    };
    Rule scheduled = makeRule(RemoteMatcher::host("example.com"), Action::allow);
    scheduled.schedule = RuleSchedule::night;
    struct Case {
        Rule rule;
        std::int64_t score;
    };
    // The scores add up from parts: 10,000 for any destination, 20,000 for a domain or range,
    // 30,000 for an exact host or address, then 30,000 for an app and 5,000 for a schedule. A
    // domain adds its normalised length, 11 for example.com. A range adds its prefix on a 128-bit
    // scale, so an IPv4 /24 adds 24 * 4 = 96 and an IPv6 /64 adds 64.
    const Case cases[] = {
        {makeRule(RemoteMatcher::host("example.com"), Action::allow, app), 60'000},
        {makeRule(RemoteMatcher::domain("example.com"), Action::allow, app), 50'011},
        {makeRule(RemoteMatcher::any(), Action::allow, app), 40'000},
        {makeRule(RemoteMatcher::host("example.com"), Action::allow), 30'000},
        {makeRule(RemoteMatcher::ip("192.0.2.1"), Action::allow), 30'000},
        {makeRule(RemoteMatcher::cidr("192.0.2.0/24"), Action::allow), 20'096},
        {makeRule(RemoteMatcher::cidr("2001:db8::/64"), Action::allow), 20'064},
        {makeRule(RemoteMatcher::domain("Example.com."), Action::allow), 20'011},
        // Characters, not bytes: counted as its 98 bytes it would outrank the /24 range above.
        {makeRule(RemoteMatcher::domain(repeated("\u4f8b", 30) + ".example"), Action::allow), 20'038},
        {makeRule(RemoteMatcher::any(), Action::allow), 10'000},
        {scheduled, 35'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule.remote.text());
        EXPECT_EQ(RuleEngine::score(compiledOf(c.rule)), c.score);
    }
}

}  // namespace
}  // namespace tolva
