/*
 * Pins what each activity profile stands for and how a running session is stored. The profile
 * tests check the fixed table of names and flags, then the deny rules that rules() builds from the
 * content catalog's domain lists. The catalog test guards those lists, whose sizes reappear in the
 * rule counts. The session tests cover the JSON form, which keys may be absent, and when a session
 * counts as ended.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "activity/ActivityProfile.h"
#include "activity/ActivitySession.h"
#include "activity/ContentCatalog.h"
#include "rules/Rule.h"

namespace tolva {
namespace {

TEST(ActivityProfile, TableValues) {
    // ruleCount follows from the catalog's list sizes: 80 is 40 + 40, 103 is 40 + 40 + 23, and 45
    // is one list alone. Adding or removing a domain means changing these numbers as well as the
    // total in the catalog test.
    struct Case {
        ActivityProfile profile;
        const char* raw;
        const char* key;
        const char* title;
        const char* symbol;
        std::size_t ruleCount;
        bool autopilot;
        bool focusShortcut;
    };
    const Case cases[] = {
        {ActivityProfile::schoolwork, "schoolwork", "activity.schoolwork", "Schoolwork", "graduationcap", 80, true,
         false},
        {ActivityProfile::focus, "focus", "activity.focus", "Focus", "moon.stars", 80, true, true},
        {ActivityProfile::work, "work", "activity.work", "Work & internship", "briefcase", 103, true, true},
        {ActivityProfile::privateShopping, "privateShopping", "activity.privateShopping", "Private shopping & travel",
         "bag", 45, false, false},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i. It
    // also makes a newly added profile fail here until it has a row.
    ASSERT_EQ(allCases<ActivityProfile>().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allCases<ActivityProfile>()[i], c.profile);
        EXPECT_EQ(rawValue(c.profile), c.raw);
        EXPECT_EQ(fromRawValue<ActivityProfile>(c.raw), c.profile);
        EXPECT_EQ(key(c.profile), c.key);
        EXPECT_EQ(title(c.profile), c.title);
        EXPECT_EQ(symbolName(c.profile), c.symbol);
        EXPECT_EQ(rules(c.profile, Date{}).size(), c.ruleCount) << c.raw;
        EXPECT_EQ(usesAutopilot(c.profile), c.autopilot) << c.raw;
        EXPECT_EQ(usesFocusShortcut(c.profile), c.focusShortcut) << c.raw;
    }
    // Raw values are matched with their exact case.
    EXPECT_EQ(fromRawValue<ActivityProfile>("PrivateShopping"), std::nullopt);
    EXPECT_EQ(fromRawValue<ContentCategory>("Games"), std::nullopt);
    EXPECT_EQ(fromRawValue<ContentCategory>("trackers"), ContentCategory::trackers);
}

TEST(ContentCatalog, ListsHoldDistinctLowerCaseDomains) {
    // Kept outside the category loop, so a domain listed in two categories fails just like one
    // listed twice in the same category.
    std::set<std::string_view> seen;
    std::size_t total = 0;
    for (const ContentCategory category : allCases<ContentCategory>()) {
        for (const std::string_view domain : ContentCatalog::domains(category)) {
            ++total;
            EXPECT_TRUE(seen.insert(domain).second) << domain << " is listed twice";
            EXPECT_NE(domain.find('.'), std::string_view::npos) << domain;
            // Upper-case letters, spaces and slashes are ruled out, so an entry is a bare host
            // name and not a URL with a path.
            EXPECT_EQ(domain.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ /"), std::string_view::npos) << domain;
        }
    }
    EXPECT_EQ(total, 40u + 40u + 23u + 45u);
}

TEST(ActivityProfile, RulesDenyEveryDomainOfTheCategoriesInOrder) {
    const Date createdAt = Date::fromReferenceInterval(700'000'000.5);
    const auto work = rules(ActivityProfile::work, createdAt);
    // Stops the test on a wrong size, since work[40] below would otherwise read past a shorter
    // list.
    ASSERT_EQ(work.size(), 103u);
    EXPECT_EQ(work.front().remote, RemoteMatcher::domain("steampowered.com"));
    // Index 40 is the first rule of the second category, as the first one fills 0 to 39. Together
    // with the front and back this fixes the order of the categories.
    EXPECT_EQ(work[40].remote, RemoteMatcher::domain("facebook.com"));
    EXPECT_EQ(work.back().remote, RemoteMatcher::domain("paramountplus.com"));
    // A set drops duplicates, so its final size equals the number of rules only if the identifiers
    // are all distinct.
    std::set<UUID> ids;
    for (const Rule& rule : work) {
        ids.insert(rule.id);
        EXPECT_EQ(rule.app, std::nullopt);
        EXPECT_EQ(rule.direction, Direction::outbound);
        EXPECT_EQ(rule.remote.kind(), RemoteMatcher::Kind::domain);
        EXPECT_EQ(rule.port, std::nullopt);
        EXPECT_EQ(rule.proto, NetProto::any);
        EXPECT_EQ(rule.action, Action::deny);
        EXPECT_EQ(rule.lifetime, Lifetime::forever());
        EXPECT_TRUE(rule.enabled);
        EXPECT_EQ(rule.createdAt, createdAt);
        EXPECT_EQ(rule.note, "Blocked while Work & internship is on");
        // The profile field holds the stable key, while the group and the note use the title that
        // people read.
        EXPECT_EQ(rule.profile, "activity.work");
        EXPECT_EQ(rule.group, "Work & internship");
        EXPECT_EQ(rule.schedule, std::nullopt);
        EXPECT_TRUE(rule.isQuick());
    }
    EXPECT_EQ(ids.size(), work.size());
}

TEST(ActivityProfile, EachCallMakesNewIdentifiersAndFocusBlocksWhatSchoolworkBlocks) {
    const auto first = rules(ActivityProfile::schoolwork, Date{});
    const auto second = rules(ActivityProfile::schoolwork, Date{});
    const auto focus = rules(ActivityProfile::focus, Date{});
    ASSERT_EQ(first.size(), second.size());
    ASSERT_EQ(first.size(), focus.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(first[i].id, second[i].id);
        // The fresh identifier is the one expected difference, so it is copied over and the whole
        // rules are compared. For focus the profile, group and note are copied too, which leaves
        // the blocking itself to compare.
        Rule same = second[i];
        same.id = first[i].id;
        EXPECT_EQ(same, first[i]);
        Rule focusRule = focus[i];
        focusRule.id = first[i].id;
        focusRule.profile = first[i].profile;
        focusRule.group = first[i].group;
        focusRule.note = first[i].note;
        EXPECT_EQ(focusRule, first[i]);
    }
}

// The end is 7200 seconds after the start. Both fractions are .25, which a double holds exactly,
// so the JSON text and the comparisons need no tolerance. ranFocusShortcut is not set here and is
// stored as false.
ActivitySession sampleSession() {
    return ActivitySession{.profile = ActivityProfile::privateShopping,
                           .start = Date::fromReferenceInterval(787'000'000.25),
                           .end = Date::fromReferenceInterval(787'007'200.25),
                           .previousProfile = "Home",
                           .previousAutopilot = true,
                           .previousPromptsEnabled = true,
                           .previousDefaultAllow = false};
}

TEST(ActivitySession, JSONRoundTripsAndEveryRequiredKeyMustBeThere) {
    ActivitySession session = sampleSession();
    // Comparing the full text fixes the key names, their order and dates as plain seconds, so a
    // change to the stored form shows up here.
    EXPECT_EQ(JSON::textOf(JSON::encode(session)),
              R"({"profile":"privateShopping","start":787000000.25,"end":787007200.25,"previousProfile":"Home",)"
              R"("previousAutopilot":true,"previousPromptsEnabled":true,"previousDefaultAllow":false,)"
              R"("ranFocusShortcut":false})");
    EXPECT_EQ(JSON::decode<ActivitySession>(JSON::encode(session)), session);

    ActivitySession open = session;
    open.end.reset();
    open.previousProfile.reset();
    const auto reread = JSON::decode<ActivitySession>(JSON::encode(open));
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, open);
    // Without an end a session does not run out, however late it is asked.
    EXPECT_FALSE(reread->hasEnded(Date::distantFuture()));

    // Leaves out end and previousProfile, the two optional keys, and must still decode.
    const std::string full = R"({"profile":"focus","start":1,"previousAutopilot":false,)"
                             R"("previousPromptsEnabled":true,"previousDefaultAllow":true,"ranFocusShortcut":true})";
    EXPECT_TRUE(JSON::decode<ActivitySession>(JSON::bytesOf(full)));
    // Each pair spoils one thing in the valid text: a required key renamed or removed, a number in
    // place of a boolean, a raw value in the wrong case, or an unknown profile.
    const std::tuple<std::string, std::string> spoilers[] = {
        {R"("ranFocusShortcut":true)", R"("other":true)"},
        {R"("start":1,)", ""},
        {R"("previousAutopilot":false)", R"("previousAutopilot":0)"},
        {R"("focus")", R"("Focus")"},
        {R"("focus")", R"("studying")"},
    };
    for (const auto& [from, to] : spoilers) {
        std::string spoiled = full;
        // The searched text must occur in `full`: a failed find returns npos, and replace then
        // throws std::out_of_range.
        spoiled.replace(spoiled.find(from), from.size(), to);
        EXPECT_FALSE(JSON::decode<ActivitySession>(JSON::bytesOf(spoiled))) << spoiled;
    }
}

TEST(ActivitySession, EndsAtItsEndAndEqualityWeighsEveryField) {
    const ActivitySession session = sampleSession();
    // The end itself already counts as ended; a millisecond earlier the session is still running.
    EXPECT_FALSE(session.hasEnded(session.end->addingSeconds(-0.001)));
    EXPECT_TRUE(session.hasEnded(*session.end));
    EXPECT_TRUE(session.hasEnded(session.end->addingSeconds(60)));

    ActivitySession ran = session;
    ran.ranFocusShortcut = true;
    EXPECT_NE(ran, session);
    ActivitySession withoutEnd = session;
    withoutEnd.end.reset();
    EXPECT_NE(withoutEnd, session);
}

}  // namespace
}  // namespace tolva
