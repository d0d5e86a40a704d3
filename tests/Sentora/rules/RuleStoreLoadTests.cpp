/*
 * Checks what a RuleStore does with a stored database as it is constructed: expired rules go,
 * duplicates merge, settings move, and built-in rules are filled in. Most tests write to the
 * database first, build a store on it, and then look at the store's memory and at what is stored.
 * A second store on the same database stands for the next start of the app. Since the fixture
 * replaces its store, references into the earlier one must not be used after that.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "TolvaFilter/support/FilterTestSupport.h"
#include "json/JSONCoding.h"
#include "rules/BuiltInRules.h"
#include "rules/RuleStoreFixture.h"
#include "support/TemporaryFolder.h"

// A stored record of the wrong form, written as plain text members.
using TextMembers = std::map<std::string, std::string>;
TOLVA_JSON_INSTANTIATE(TextMembers);

namespace sentora {
namespace {

const std::vector<tolva::RemoteMatcher> builtIns{tolva::RemoteMatcher::domain("assistant.example"),
                                                 tolva::RemoteMatcher::cidr("198.51.100.0/23")};

TEST(RuleStoreLoad, RulesOfAnEarlierBootExpireAndNothingIsPushed) {
    RuleStoreFixture fixture;
    auto untilRestart = hostRule("a.example");
    untilRestart.lifetime = tolva::Lifetime::untilRestart();
    const auto forever = hostRule("b.example", 1'700'000'001);
    auto load = [&](const char* bootID) {
        // The new store is built on the shared database before the old one is destroyed. Just the
        // boot ID changes between loads, so it alone makes the rule expire.
        fixture.store = std::make_unique<RuleStore>(RuleStore::Opened{fixture.database, std::nullopt},
                                                    RuleStore::Machine{.bootTime = 1'000, .bootID = bootID},
                                                    fixture.clock, std::vector<tolva::RemoteMatcher>{});
        return fixture.store->rules().size();
    };
    load("boot-1");
    ASSERT_TRUE(fixture.database->saveRule(untilRestart));
    ASSERT_TRUE(fixture.database->saveRule(forever));
    EXPECT_EQ(load("boot-1"), 2u);
    EXPECT_EQ(load("boot-2"), 1u);
    EXPECT_TRUE(fixture.journal.empty());
}

TEST(RuleStoreLoad, DuplicatesMergeIntoTheLatestWithTheirUsageSummed) {
    RuleStoreFixture fixture;
    const auto older = hostRule("a.example", 100, tolva::Action::allow);
    auto newer = hostRule("a.example", 200, tolva::Action::deny);
    const auto single = hostRule("b.example", 150);
    for (const auto& rule : {older, newer, single}) ASSERT_TRUE(fixture.database->saveRule(rule));
    ASSERT_TRUE(fixture.database->recordRuleUsage({{older.id, {.hits = 3, .lastUsed = tolva::Date{500}}},
                                                   {newer.id, {.hits = 2, .lastUsed = tolva::Date{400}}}}));
    // The newer rule wins by creation date, with its id and its deny. Hits add up, 3 + 2 = 5, and
    // the later use counts, 500, though it was the older rule's. Ordered by creation, 150 comes
    // before 200.
    auto& store = fixture.make();
    EXPECT_EQ(store.rules(), (std::vector{single, newer}));
    EXPECT_EQ(fixture.stored(), store.rules());
    const tolva::RuleUsage summed{.hits = 5, .lastUsed = tolva::Date{500}};
    EXPECT_EQ(store.usage().at(newer.id), summed);
    EXPECT_EQ(store.usage().count(older.id), 0u);
    EXPECT_EQ(fixture.database->ruleUsage()->at(newer.id), summed);
}

TEST(RuleStoreLoad, TheFirewallSwitchDecidesEnforcingAndTheOldBlocklistMovesToTheFilter) {
    RuleStoreFixture fixture;
    AppSettings app;
    app.firewallEnabled = false;
    app.blocklist = {"203.0.113.5", "10.0.0.0/8"};
    ASSERT_TRUE(fixture.database->setValue(app, AppSettings::storageKey));
    auto filter = *fixture.database->filterSettings();
    filter.ipBlocklist = {"203.0.113.5", "192.0.2.1"};
    ASSERT_TRUE(fixture.database->saveFilterSettings(filter));

    auto& store = fixture.make();
    // The union of both lists in text order: two entries each, one shared, makes three.
    const std::vector<std::string> merged{"10.0.0.0/8", "192.0.2.1", "203.0.113.5"};
    EXPECT_FALSE(store.filterSettings().enforcing);
    EXPECT_EQ(store.filterSettings().ipBlocklist, merged);
    EXPECT_EQ(*fixture.database->filterSettings(), store.filterSettings());
    EXPECT_TRUE(store.appSettings().blocklist.empty());
    // The old list is emptied in the database too, while the switch stays in the application
    // settings.
    const auto storedApp = **fixture.database->value<AppSettings>(AppSettings::storageKey);
    EXPECT_TRUE(storedApp.blocklist.empty());
    EXPECT_FALSE(storedApp.firewallEnabled);
}

TEST(RuleStoreLoad, UnreadableApplicationSettingsGiveTheDefaultsAndStayStored) {
    RuleStoreFixture fixture;
    // `autopilot` is a bool, so text in its place makes the record unreadable as AppSettings.
    const TextMembers malformed{{"autopilot", "yes"}};
    ASSERT_TRUE(fixture.database->setValue(malformed, AppSettings::storageKey));
    EXPECT_EQ(fixture.make().appSettings(), AppSettings{});
    // Nothing is written back until the next save.
    EXPECT_EQ((*fixture.database->value<TextMembers>(AppSettings::storageKey)), malformed);
}

// Whether each built-in destination has a rule: the list of their matchers, in order.
std::vector<tolva::RemoteMatcher> builtInRemotesIn(const std::vector<tolva::Rule>& rules) {
    std::vector<tolva::RemoteMatcher> remotes;
    for (const auto& rule : rules) {
        // Goes by group alone: a built-in rule given an app still counts, one taken out of the
        // group does not.
        if (rule.group == BuiltInRules::group) remotes.push_back(rule.remote);
    }
    return remotes;
}

TEST(RuleStoreLoad, BuiltInRulesAreAddedOnceAndComeBackWhenDeleted) {
    RuleStoreFixture fixture;
    auto& first = fixture.make(builtIns);
    EXPECT_THAT(builtInRemotesIn(first.rules()), testing::UnorderedElementsAreArray(builtIns));
    const auto& rule = first.rules()[0];
    EXPECT_FALSE(rule.app);
    EXPECT_EQ(rule.direction, tolva::Direction::both);
    EXPECT_EQ(rule.action, tolva::Action::allow);
    EXPECT_EQ(rule.note, std::string(BuiltInRules::note));
    EXPECT_EQ(rule.createdAt, fixture.clock.now());

    // Copied, because `rule` and the list it points into may not outlive the changes that follow.
    const auto turnedOff = first.rules()[0].id;
    first.setEnabled(false, turnedOff);        // turned off: stays off
    // Counts on setEnabled leaving the order as it was, so that index 1 is still the other rule.
    first.deleteRules({first.rules()[1].id});  // deleted: comes back
    const auto pushes = fixture.journal.size();
    auto& second = fixture.make(builtIns);
    EXPECT_THAT(builtInRemotesIn(second.rules()), testing::UnorderedElementsAreArray(builtIns));
    EXPECT_FALSE(second.rule(turnedOff)->enabled);
    EXPECT_EQ(fixture.journal.size(), pushes);  // loading pushes nothing
}

TEST(RuleStoreLoad, AUsersOwnRuleForABuiltInDestinationIsKeptAcrossStarts) {
    RuleStoreFixture fixture;
    auto own = BuiltInRules::make(builtIns[0], tolva::Date{100});
    own.action = tolva::Action::deny;
    own.note = "I decide this one";
    // Without the group this no longer looks built in; its unchanged destination still keeps the
    // built-in rule from being added.
    own.group.reset();
    ASSERT_TRUE(fixture.database->saveRule(own));

    // The second start shows that the outcome is stable: no built-in rule is added for the user's
    // destination, and the other one is not added twice.
    for (int start = 0; start < 2; ++start) {
        auto& store = fixture.make(builtIns);
        const auto* kept = store.rule(own.id);
        ASSERT_TRUE(kept) << start;
        EXPECT_EQ(kept->action, tolva::Action::deny);
        EXPECT_EQ(builtInRemotesIn(store.rules()), std::vector{builtIns[1]}) << start;
    }
}

TEST(RuleStoreLoad, ABuiltInRuleGivenAnAppIsAddedAgainWhileOneGivenAnotherNoteStands) {
    RuleStoreFixture fixture;
    auto& first = fixture.make(builtIns);
    auto renamed = *first.rule(first.rules()[0].id);
    renamed.note = "mine now";
    auto withApp = *first.rule(first.rules()[1].id);
    withApp.app = tolva::AppIdentity{.signingID = std::nullopt, .teamID = std::nullopt, .path = "/usr/bin/curl"};
    first.upsert(renamed);
    first.upsert(withApp);
    auto& second = fixture.make(builtIns);
    // The new note leaves the key as it was, so that rule stands for its destination. The app
    // changes the key, so the destination is uncovered and gets a fresh rule: 2 + 1 = 3.
    ASSERT_EQ(second.rules().size(), 3u);
    EXPECT_EQ(second.rule(renamed.id)->note, "mine now");
    EXPECT_TRUE(second.rule(withApp.id)->app);
    EXPECT_EQ(builtInRemotesIn(second.rules()).size(), 3u);
}

TEST(RuleStoreLoad, ADatabaseThatCannotBeOpenedLeavesDefaultsAndTheError) {
    tolva::testing::TemporaryFolder folder;
    tolva::testing::writeText(folder / "tolva.sqlite", "this is not a database, whatever its name says");
    ManualScheduler clock;
    Journal journal;
    FakeExtensionClient link(journal);
    // Built-in destinations are passed, yet no rules appear: without a database they are not added
    // in memory either.
    RuleStore store(RuleStore::Opened::at(folder / "tolva.sqlite"), RuleStore::Machine{}, clock, builtIns);
    store.setExtensionClient(&link);
    EXPECT_FALSE(store.db());
    ASSERT_TRUE(store.loadError());
    EXPECT_TRUE(store.rules().empty());
    EXPECT_EQ(store.filterSettings(), tolva::FilterSettings{});
    EXPECT_EQ(store.appSettings(), AppSettings{});
    // Even an explicit push sends nothing, so the filter is not handed the empty list.
    store.pushRules();
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace sentora
