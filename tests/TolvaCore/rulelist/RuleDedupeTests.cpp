/*
 * Checks when two rules count as the same rule, and what follows from that. A rule is reduced to a
 * text key, and rules with equal keys compete for one place. The first tests fix the key's format
 * and the fields that enter it. The later ones build on equal keys: a candidate is compared with
 * stored rules to find a conflict, a duplicate or an identifier to adopt, and a whole list is
 * merged down to one rule per key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rulelist/RuleDedupe.h"

namespace tolva {
namespace {

// Each call draws a new random identifier, so two base rules differ in id although their other
// fields match. Tests that need the same rule twice have to keep a copy.
Rule baseRule() {
    Rule rule;
    rule.id = UUID::random();
    rule.app = AppIdentity{"org.mozilla.firefox", "ABCDE12345", "/usr/lib/firefox/firefox", false, false};
    rule.remote = RemoteMatcher::host("example.com");
    rule.action = Action::allow;
    rule.createdAt = Date{1'000};
    return rule;
}

// The change is applied to a fresh base rule before it is returned, so a test names just the
// fields it cares about and the cases cannot affect each other.
template <class Change>
Rule changed(Change change) {
    Rule rule = baseRule();
    change(rule);
    return rule;
}

TEST(RuleDedupe, KeysJoinAppDestinationPortsProtocolDirectionProfileAndSchedule) {
    // A missing port and a missing profile are both written as *, and a missing schedule as
    // "always". The fields stay in fixed places between the bars.
    EXPECT_EQ(RuleDedupe::key(baseRule()), "ABCDE12345:org.mozilla.firefox|host:example.com|*|any|outbound|*|always");
    const Rule full = changed([](Rule& rule) {
        rule.app.reset();
        rule.remote = RemoteMatcher::cidr("10.0.0.1/8");
        rule.port = PortRange{443, 443};
        rule.proto = NetProto::udp;
        rule.direction = Direction::both;
        rule.profile = "Home";
        rule.schedule = RuleSchedule{540, 1080, {6, 2, 4}};
    });
    EXPECT_EQ(RuleDedupe::key(full), "*|cidr:10.0.0.0/8|443-443|udp|both|Home|540-1080@2,4,6");
    // A start later than the end is kept in that order, not swapped, and an empty set of days
    // leaves nothing after the @.
    EXPECT_EQ(RuleDedupe::scheduleKey(RuleSchedule{1320, 420, {}}), "1320-420@");
    EXPECT_EQ(RuleDedupe::key(changed([](Rule& rule) { rule.remote = RemoteMatcher::any(); })),
              "ABCDE12345:org.mozilla.firefox|any|*|any|outbound|*|always");
}

TEST(RuleDedupe, WhatMakesTwoRulesTheSameRule) {
    struct Case {
        const char* what;
        Rule other;
        bool sameKey;
    };
    // Fields that say what a rule does or how it is labelled stay out of the key; fields that say
    // which traffic it matches go in. A helper's signing ID counts as its main app's, whereas a
    // host and a domain of the same name stay apart because the key carries the kind of
    // destination.
    const Case cases[] = {
        {"action", changed([](Rule& r) { r.action = Action::deny; }), true},
        {"note", changed([](Rule& r) { r.note = "x"; }), true},
        {"group", changed([](Rule& r) { r.group = "Work"; }), true},
        {"quick", changed([](Rule& r) { r.setQuick(true); }), true},
        {"creation", changed([](Rule& r) { r.createdAt = Date{9'999}; }), true},
        {"enabled", changed([](Rule& r) { r.enabled = false; }), true},
        {"lifetime", changed([](Rule& r) { r.lifetime = Lifetime::untilRestart(); }), true},
        {"host case and dot", changed([](Rule& r) { r.remote = RemoteMatcher::host("Example.COM."); }), true},
        {"host as domain", changed([](Rule& r) { r.remote = RemoteMatcher::domain("example.com"); }), false},
        {"helper app", changed([](Rule& r) { r.app->signingID = "org.mozilla.firefox.helper"; }), true},
        {"other app", changed([](Rule& r) { r.app->signingID = "org.mozilla.thunderbird"; }), false},
        {"any app", changed([](Rule& r) { r.app.reset(); }), false},
        {"every port", changed([](Rule& r) {
             // This covers the same ports as no port at all, but the key compares the written
             // form: 1-65535 against *.
             r.port = PortRange{1, 65535};
         }),
         false},
        {"protocol", changed([](Rule& r) { r.proto = NetProto::tcp; }), false},
        {"direction", changed([](Rule& r) { r.direction = Direction::inbound; }), false},
        {"profile", changed([](Rule& r) { r.profile = "Home"; }), false},
        {"schedule", changed([](Rule& r) { r.schedule = RuleSchedule::night; }), false},
    };
    // The base rule is built anew for each case with another random id, so the equal keys also
    // show that the identifier plays no part.
    for (const auto& [what, other, sameKey] : cases)
        EXPECT_EQ(RuleDedupe::key(other) == RuleDedupe::key(baseRule()), sameKey) << what;

    // Sets destination and port on two otherwise equal rules, so a difference in the keys can come
    // from those two fields alone.
    const auto sameKeys = [](RemoteMatcher a, RemoteMatcher b, std::optional<PortRange> portA = {},
                             std::optional<PortRange> portB = {}) {
        Rule first = baseRule();
        Rule second = baseRule();
        first.remote = std::move(a);
        second.remote = std::move(b);
        first.port = portA;
        second.port = portB;
        return RuleDedupe::key(first) == RuleDedupe::key(second);
    };
    EXPECT_TRUE(sameKeys(RemoteMatcher::cidr("10.0.0.1/8"), RemoteMatcher::cidr("10.0.0.0/8")));
    // An IPv4 address mapped into IPv6 is folded into its IPv4 form. The next case shows that
    // letter case and the way zeros are written in an IPv6 address do not matter either.
    EXPECT_TRUE(sameKeys(RemoteMatcher::ip("::FFFF:1.2.3.4"), RemoteMatcher::ip("1.2.3.4")));
    EXPECT_TRUE(sameKeys(RemoteMatcher::ip("2001:DB8::1"), RemoteMatcher::ip("2001:db8:0::1")));
    // A range of one address, as older imports stored it, is that address.
    EXPECT_TRUE(sameKeys(RemoteMatcher::cidr("10.0.0.0"), RemoteMatcher::ip("10.0.0.0")));
    EXPECT_TRUE(sameKeys(RemoteMatcher::cidr("2001:db8::1/128"), RemoteMatcher::ip("2001:db8::1")));
    // A /31 covers two addresses, so it is not reduced to its first one as a /32 would be.
    EXPECT_FALSE(sameKeys(RemoteMatcher::cidr("10.0.0.0/31"), RemoteMatcher::ip("10.0.0.0")));
    // Text that is no address is compared as it stands, so one extra space is enough to make a
    // different key.
    EXPECT_FALSE(sameKeys(RemoteMatcher::ip("not an address"), RemoteMatcher::ip("not  an address")));
    EXPECT_TRUE(sameKeys(RemoteMatcher::any(), RemoteMatcher::any(), PortRange{443, 443}, PortRange{443, 443}));
    EXPECT_FALSE(sameKeys(RemoteMatcher::any(), RemoteMatcher::any(), std::nullopt, PortRange{1, 65535}));

    Rule mondayWednesday = baseRule();
    Rule wednesdayMonday = baseRule();
    mondayWednesday.schedule = RuleSchedule{480, 720, {2, 4}};
    wednesdayMonday.schedule = RuleSchedule{480, 720, {4, 2}};
    EXPECT_EQ(RuleDedupe::key(mondayWednesday), RuleDedupe::key(wednesdayMonday));
}

TEST(RuleDedupe, ConflictsDuplicatesAndExistingIdentifiers) {
    const Rule existing = baseRule();
    // The match stands second, so the search has to go past a rule with another key to find it.
    const std::vector<Rule> stored{changed([](Rule& r) { r.remote = RemoteMatcher::host("other.example"); }), existing};

    const Rule denied = changed([](Rule& r) { r.action = Action::deny; });
    // Same key but another action: the candidate would take the stored rule's place. That is a
    // conflict without being a duplicate.
    EXPECT_EQ(RuleDedupe::conflict(denied, stored), RuleDedupe::Conflict::replaces(existing.id));
    EXPECT_FALSE(RuleDedupe::isDuplicate(denied, stored));
    const auto adopted = RuleDedupe::existing(denied, stored);
    EXPECT_EQ(adopted.existingID, existing.id);
    // Adopting changes the identifier alone. The candidate keeps its own action, deny, and takes
    // the id of the rule whose place it takes.
    Rule expected = denied;
    expected.id = existing.id;
    EXPECT_EQ(adopted.rule, expected);

    const Rule noted = changed([](Rule& r) {
        r.note = "mine";
        r.group = "Work";
        r.setQuick(true);
        r.createdAt = Date{5'000};
    });
    // Note, group, quick mark and creation time all differ, yet the rules count as identical
    // because they would decide the same way.
    EXPECT_EQ(RuleDedupe::conflict(noted, stored), RuleDedupe::Conflict::identical(existing.id));
    EXPECT_TRUE(RuleDedupe::isDuplicate(noted, stored));
    // Neither the enabled state nor the lifetime is part of the key, but both affect what the rule
    // does, so a difference in either one replaces the stored rule instead of being identical.
    for (const auto& replacing : {changed([](Rule& r) { r.enabled = false; }),
                                  changed([](Rule& r) { r.lifetime = Lifetime::untilAppQuits(7); })}) {
        EXPECT_EQ(RuleDedupe::conflict(replacing, stored), RuleDedupe::Conflict::replaces(existing.id));
    }
    // Lifetimes that last until an app quits are equal only for the same process.
    const std::vector<Rule> quitting{changed([](Rule& r) { r.lifetime = Lifetime::untilAppQuits(7); })};
    EXPECT_EQ(RuleDedupe::conflict(changed([](Rule& r) { r.lifetime = Lifetime::untilAppQuits(8); }), quitting),
              RuleDedupe::Conflict::replaces(quitting[0].id));

    // The rule itself is no conflict and lends no identifier, but counts as a duplicate.
    const std::vector<Rule> itself{existing};
    EXPECT_EQ(RuleDedupe::conflict(existing, itself), std::nullopt);
    EXPECT_EQ(RuleDedupe::existing(existing, itself).existingID, std::nullopt);
    EXPECT_EQ(RuleDedupe::existing(existing, itself).rule, existing);
    EXPECT_TRUE(RuleDedupe::isDuplicate(existing, itself));
    EXPECT_EQ(RuleDedupe::conflict(denied, {}), std::nullopt);
}

TEST(RuleDedupe, MergeKeepsTheLatestRulePerKeyAndMapsTheOthersToIt) {
    EXPECT_TRUE(RuleDedupe::merge({}).kept.empty());

    // Gives rules that share a key but differ in age: the creation time is the hour in seconds, so
    // hour 10 becomes 36000.
    const auto at = [](double hour, const char* host) {
        return changed([&](Rule& r) {
            r.createdAt = Date{hour * 3600};
            r.remote = RemoteMatcher::host(host);
        });
    };
    const Rule ten = at(10, "a.example");
    const Rule unrelated = at(9, "b.example");
    // Written in another case and with a final dot, this still has the key of a.example, and at
    // hour 12 it is the latest of the three.
    const Rule twelve = at(12, "A.example.");
    const Rule eleven = at(11, "a.example");
    const Rule sameMomentFirst = at(8, "c.example");
    const Rule sameMomentSecond = at(8, "c.example");
    const std::vector<Rule> rules{ten, unrelated, twelve, eleven, sameMomentFirst, sameMomentSecond};

    const auto merged = RuleDedupe::merge(rules);
    // Survivors and removed rules both keep their order from the input. With equal creation times
    // the rule listed first stays, so the result does not depend on chance.
    EXPECT_EQ(merged.kept, (std::vector<Rule>{unrelated, twelve, sameMomentFirst}));
    EXPECT_EQ(merged.removed, (std::vector<Rule>{ten, eleven, sameMomentSecond}));
    // Each removed id leads straight to the survivor: both ten and eleven point to twelve, so one
    // lookup is enough to follow a rule that was merged away.
    EXPECT_EQ(merged.replacements,
              (std::unordered_map<UUID, UUID>{
                  {ten.id, twelve.id}, {eleven.id, twelve.id}, {sameMomentSecond.id, sameMomentFirst.id}}));

    const std::vector<Rule> distinct{ten, unrelated};
    const auto untouched = RuleDedupe::merge(distinct);
    EXPECT_EQ(untouched.kept, distinct);
    EXPECT_TRUE(untouched.removed.empty() && untouched.replacements.empty());
}

}  // namespace
}  // namespace tolva
