/*
 * Runs searches and filters over small rule lists and checks which rules remain visible. A
 * RuleSearch::Index is first given the rules with update and then asked with visible, which
 * returns positions in that same list. Usage and learned DNS names are passed to each query and
 * are not held in the index, and the current time is passed in too, so results do not depend on
 * the clock. Most tests recognise a rule by its note, which for address rules can also be searched
 * as a DNS name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Rule.h"
#include "ruleseditor/RuleSearch.h"

namespace sentora {
namespace {

using tolva::Date;
using tolva::RemoteMatcher;
using tolva::Rule;

// A fixed time, so that the thirty-day limit can be tested to the exact second.
const Date now{1'750'000'000};

// The creation time defaults to now, which keeps a rule from counting as unused unless a test
// gives an older one.
Rule ruleFor(RemoteMatcher remote, std::optional<std::string> app = std::nullopt,
             std::optional<std::string> group = std::nullopt, std::optional<std::string> note = std::nullopt,
             Date created = now) {
    Rule rule;
    rule.id = tolva::UUID::random();
    rule.remote = std::move(remote);
    if (app) rule.app = tolva::AppIdentity{.signingID = *app, .teamID = {}, .path = "/usr/bin/" + *app};
    rule.group = std::move(group);
    rule.note = std::move(note);
    rule.createdAt = created;
    return rule;
}

// The notes of the rows a search lets through, in order.
std::vector<std::string> found(const std::vector<Rule>& rules, const RuleSearch::Filters& filters,
                               const RuleSearch::Usage& usage = {}, const RuleSearch::DNSNames& names = {}) {
    // Each call builds a new index, so nothing is carried over from an earlier search. Update must
    // come before visible, and both must get the same rules, since the positions returned are used
    // to index that list.
    RuleSearch::Index index(tolva::Locale("en_US"));
    index.update(rules);
    std::vector<std::string> notes;
    for (std::size_t i : index.visible(rules, filters, usage, names, now)) notes.push_back(rules[i].note.value_or(""));
    return notes;
}

TEST(RuleSearch, FindsByDestinationAppNamesDNSNameGroupAndOrigin) {
    const std::vector<Rule> rules = {
        ruleFor(RemoteMatcher::domain("example.com"), "firefox", std::nullopt, "domain"),
        ruleFor(RemoteMatcher::host("Tracker.Example.NET"), "curl", std::nullopt, "host"),
        ruleFor(RemoteMatcher::ip("192.0.2.7"), std::nullopt, std::nullopt, "DNS: cdn.example.org"),
        ruleFor(RemoteMatcher::ip("192.0.2.8"), "curl", std::nullopt, "address"),
        ruleFor(RemoteMatcher::host("mail.example.com"), "curl", std::nullopt, "DNS: hidden.example"),
        ruleFor(RemoteMatcher::host("xn--bcher-kva.de"), "curl", "Work", "idn"),
        ruleFor(RemoteMatcher::host("pilot.example"), "curl", "Autopilot", "pilot"),
    };
    // The name belongs to the "address" rule alone. Its note does not start with "DNS: ", so the
    // search for "video" can find it just through this map.
    const RuleSearch::DNSNames names = {{"192.0.2.8", "video.example.org"}};
    struct Case {
        const char* search;
        std::vector<std::string> notes;
    };
    // An empty search lets all rules through. "*.exa" leaves out "mail.example.com", because a
    // host rule is shown without the star. "Yours" is matched by the rules outside the "Autopilot"
    // group, including the one in "Work", so a group of the user's own does not change the origin.
    // " curl" finds nothing although several rules are for curl, because its leading blank is part
    // of the search.
    const Case cases[] = {
        {"", {"domain", "host", "DNS: cdn.example.org", "address", "DNS: hidden.example", "idn", "pilot"}},
        {"*.exa", {"domain"}},                      // a domain reads "*.example.com"
        {"tracker.EXAMPLE", {"host"}},              // any letter case
        {"ANY AP", {"DNS: cdn.example.org"}},       // part of "any app", lower-cased
        {"Any app", {"DNS: cdn.example.org"}},      // and the friendly "Any app"
        {"cdn.example", {"DNS: cdn.example.org"}},  // the note of an address rule
        {"video", {"address"}},                     // the name the connections learned
        {"hidden", {}},                             // a host rule's note is not searched
        {"bücher", {"idn"}},                        // names read in their own script
        {"bucher", {}},                             // accents count
        {"work", {"idn"}},                          // the group
        {"Vigila Pilot", {"pilot"}},                // the autopilot's chip
        {"Yours", {"domain", "host", "DNS: cdn.example.org", "address", "DNS: hidden.example", "idn"}},
        {" curl", {}},  // used as typed, blanks included
    };
    for (const auto& [search, notes] : cases) EXPECT_EQ(found(rules, {.search = search}, {}, names), notes) << search;
}

TEST(RuleSearch, TheConnectionsNameComesBeforeTheNoteAndOnlyForAddressRules) {
    // This rule has a name in its note and, in the first check, another one learned from
    // connections, so the check shows which wins. Without a learned name the note is the fallback.
    const auto address = ruleFor(RemoteMatcher::ip("192.0.2.7"), std::nullopt, std::nullopt, "DNS: old.example");
    EXPECT_EQ(RuleSearch::dnsName(address, {{"192.0.2.7", "new.example"}}), "new.example");
    EXPECT_EQ(RuleSearch::dnsName(address, {}), "old.example");
    EXPECT_EQ(RuleSearch::dnsName(ruleFor(RemoteMatcher::ip("192.0.2.7"), std::nullopt, std::nullopt, "DNS:x"), {}),
              std::nullopt);  // the prefix holds its space
    // The text equals the address in the map, but the rule is of the host kind, so no name is
    // looked up.
    EXPECT_EQ(RuleSearch::dnsName(ruleFor(RemoteMatcher::host("192.0.2.7")), {{"192.0.2.7", "new.example"}}),
              std::nullopt);
}

TEST(RuleSearch, OneGroupExactly) {
    const std::vector<Rule> rules = {
        ruleFor(RemoteMatcher::any(), std::nullopt, "Work", "work"),
        ruleFor(RemoteMatcher::any(), std::nullopt, "work", "lower"),
        ruleFor(RemoteMatcher::any(), std::nullopt, std::nullopt, "none"),
    };
    // The group filter compares letter case, so "work" is left out here, while the free text
    // search above finds "Work" by "work". A group that no rule has gives an empty list, not an
    // unfiltered one.
    EXPECT_EQ(found(rules, {.group = "Work"}), std::vector<std::string>{"work"});
    EXPECT_EQ(found(rules, {.group = "Gone"}), std::vector<std::string>{});
}

// Unused means last used, or else created, strictly before thirty days ago, to the second.
TEST(RuleSearch, UnusedForThirtyDaysToTheSecond) {
    const double day = 86'400;
    std::vector<Rule> rules = {
        ruleFor(RemoteMatcher::any(), std::nullopt, std::nullopt, "created 10 days ago", now.addingSeconds(-10 * day)),
        ruleFor(RemoteMatcher::any(), std::nullopt, std::nullopt, "created 40 days ago", now.addingSeconds(-40 * day)),
        ruleFor(RemoteMatcher::any(), std::nullopt, std::nullopt, "used 31 days ago", now.addingSeconds(-90 * day)),
        ruleFor(RemoteMatcher::any(), std::nullopt, std::nullopt, "used 30 days ago", now.addingSeconds(-90 * day)),
        ruleFor(RemoteMatcher::any(), std::nullopt, std::nullopt, "used a second more", now.addingSeconds(-90 * day)),
        ruleFor(RemoteMatcher::any(), std::nullopt, std::nullopt, "used today", now.addingSeconds(-90 * day)),
    };
    // The first two rules have no entry, so their creation time decides. The other four were
    // created 90 days ago and would all count as unused if creation still mattered once a use is
    // known.
    const RuleSearch::Usage usage = {
        {rules[2].id, {3, now.addingSeconds(-31 * day)}},
        {rules[3].id, {3, now.addingSeconds(-30 * day)}},
        {rules[4].id, {3, now.addingSeconds(-30 * day - 1)}},
        {rules[5].id, {3, now}},
    };
    // Thirty days are 30 * 86,400 = 2,592,000 seconds. A last use exactly that long ago is still
    // recent enough and is left out; one at 2,592,001 seconds is listed.
    EXPECT_EQ(found(rules, {.unusedOnly = true}, usage),
              (std::vector<std::string>{"created 40 days ago", "used 31 days ago", "used a second more"}));
}

// The rule keeps its id and changes its host between two updates of one index. Texts kept by id
// alone would go stale, so the index has to notice that the content changed. The last check makes
// sure the old text is gone and not just joined by the new one.
TEST(RuleSearch, ANewFormOfARuleIsFoldedAgain) {
    auto rule = ruleFor(RemoteMatcher::host("old.example"));
    RuleSearch::Index index(tolva::Locale("en_US"));
    index.update(std::vector{rule});
    EXPECT_EQ(index.visible(std::vector{rule}, {.search = "old"}, {}, {}, now).size(), 1u);

    rule.remote = RemoteMatcher::host("new.example");
    index.update(std::vector{rule});
    EXPECT_EQ(index.visible(std::vector{rule}, {.search = "new"}, {}, {}, now).size(), 1u);
    EXPECT_TRUE(index.visible(std::vector{rule}, {.search = "old"}, {}, {}, now).empty());
}

}  // namespace
}  // namespace sentora
