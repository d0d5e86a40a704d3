/*
 * Checks the changes a running RuleStore makes and which of them reach the filter. An added rule
 * is matched by key, written to the database, read back into the list, and the whole set is
 * pushed; the fake link records a push as a line with the number of rules. The journal thus shows
 * how often and how much was sent. Settings go by two routes: the plain setters tell observers of
 * a changed value and send nothing, while switchProfile and editFilterList also store and send.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "flow/FlowEvent.h"
#include "rules/BuiltInRuleIDs.h"
#include "rules/RuleStoreFixture.h"
#include "support/CaseName.h"

namespace sentora {
namespace {

TEST(RuleStore, ARuleForOneConnectionIsNeitherStoredNorPushed) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    auto once = hostRule("a.example");
    once.lifetime = tolva::Lifetime::once();
    // upsert stops before any write or push, so the single journal entry is that of addRules.
    store.upsert(once);
    store.addRules(std::vector{once});
    EXPECT_TRUE(fixture.stored().empty());
    // addRules reloads and pushes once even when it stored nothing.
    EXPECT_EQ(fixture.journal, Journal{fixture.pushOf(0)});
}

TEST(RuleStore, ARuleWithAnExistingKeyTakesThatRulesPlaceAndIdentifier) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    const auto allow = hostRule("a.example", 100, tolva::Action::allow);
    const auto other = hostRule("b.example", 200);
    store.addRules(std::vector{allow, other});

    auto deny = hostRule("a.example", 300, tolva::Action::deny);
    store.upsert(deny);
    // The key leaves out the action, so the deny finds the allow. It is saved whole under the old
    // id: still two rules, hence two pushes of 2.
    auto expected = deny;
    expected.id = allow.id;
    // The replaced rule moves to the end: its creation date is the new rule's.
    EXPECT_EQ(store.rules(), (std::vector{other, expected}));
    EXPECT_EQ(fixture.journal, (Journal{fixture.pushOf(2), fixture.pushOf(2)}));
}

TEST(RuleStore, ChangingARuleToAnotherRulesKeyRewritesTheOtherAndLeavesItsOwnRow) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    const auto first = hostRule("a.example", 100);
    const auto second = hostRule("b.example", 200);
    store.addRules(std::vector{first, second});

    // `changed` keeps the id of `second` but gets the key of `first`. The key decides: the new
    // content is written under the id of `first`, and the row of `second` stays as it was, with
    // its old host.
    auto changed = second;
    changed.remote = tolva::RemoteMatcher::host("a.example");
    changed.note = "moved";
    changed.createdAt = tolva::Date{300};  // after both: the list's order is then certain
    store.upsert(changed);
    auto rewritten = changed;
    rewritten.id = first.id;
    EXPECT_EQ(store.rules(), (std::vector{second, rewritten}));
}

TEST(RuleStore, RulesAddedTogetherAreMatchedAgainstEachOtherAndTheStoredOnes) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    const auto stored = hostRule("b.example", 50);
    store.upsert(stored);
    fixture.journal.clear();

    const auto first = hostRule("a.example", 100, tolva::Action::allow);
    // Letter case and the closing dot do not count in a host, so this meets `first` within the
    // same batch: the id of `first` stays and the later deny wins.
    const auto second = hostRule("A.example.", 200, tolva::Action::deny);  // the same destination
    auto again = hostRule("b.example", 300, tolva::Action::allow);
    auto once = hostRule("c.example", 400);
    once.lifetime = tolva::Lifetime::once();
    store.addRules(std::vector{first, second, again, once});

    // Four rules come in: two merge, one takes the stored rule's place, one is for a single
    // connection. The dates of the later rules order the list, 200 before 300.
    ASSERT_EQ(store.rules().size(), 2u);
    EXPECT_EQ(store.rules()[0].id, first.id);
    EXPECT_EQ(store.rules()[0].action, tolva::Action::deny);
    EXPECT_EQ(store.rules()[1].id, stored.id);
    EXPECT_EQ(store.rules()[1].action, tolva::Action::allow);
    EXPECT_EQ(fixture.stored(), store.rules());
    EXPECT_EQ(fixture.journal, Journal{fixture.pushOf(2)});
}

TEST(RuleStore, DeletingReloadsAndPushesEvenForUnknownIdsAndLeavesUsageAlone) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    const auto kept = hostRule("a.example", 100);
    const auto gone = hostRule("b.example", 200);
    store.addRules(std::vector{kept, gone});
    tolva::FlowEvent hit;
    hit.kind = tolva::FlowEvent::Kind::opened;
    hit.matchedRuleID = gone.id;
    store.recordUsage(std::vector{hit});

    store.deleteRules({tolva::UUID::random()});
    EXPECT_EQ(store.rules().size(), 2u);
    store.deleteRules({gone.id});
    EXPECT_EQ(idsOf(store.rules()), std::vector{kept.id});
    EXPECT_EQ(store.usage().count(gone.id), 1u);
    // One push for adding, one for the unknown id with the size unchanged, one for the real
    // deletion. Recording usage pushes nothing.
    EXPECT_EQ(fixture.journal, (Journal{fixture.pushOf(2), fixture.pushOf(2), fixture.pushOf(1)}));
}

TEST(RuleStore, EnablingAndQuickFlagsGoThroughUpsertAndIgnoreUnknownIds) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    const auto rule = hostRule("a.example");
    store.upsert(rule);
    store.setEnabled(false, rule.id);
    store.setQuick(true, rule.id);
    EXPECT_FALSE(fixture.stored()[0].enabled);
    EXPECT_EQ(fixture.stored()[0].quickFlag, true);
    store.setQuick(false, rule.id);
    // Turning the flag off clears it rather than storing false.
    EXPECT_EQ(fixture.stored()[0].quickFlag, std::nullopt);
    fixture.journal.clear();
    // Unlike in deleteRules, an unknown id ends the call before anything is pushed.
    store.setEnabled(true, tolva::UUID::random());
    EXPECT_TRUE(fixture.journal.empty());
}

TEST(RuleStore, AGroupIsSwitchedByItsExactNameAndAlwaysReloadsAndPushes) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    auto work = hostRule("a.example", 100);
    work.group = "Work";
    auto workOff = hostRule("b.example", 200);
    workOff.group = "Work";
    workOff.enabled = false;
    auto lowerCase = hostRule("c.example", 300);
    lowerCase.group = "work";
    const auto loose = hostRule("d.example", 400);
    store.addRules(std::vector{work, workOff, lowerCase, loose});
    fixture.journal.clear();

    store.setGroupEnabled(false, "Work");
    std::vector<bool> enabled;
    for (const auto& rule : fixture.stored()) enabled.push_back(rule.enabled);
    EXPECT_EQ(enabled, (std::vector{false, false, true, true}));
    store.setGroupEnabled(false, "Work");
    EXPECT_EQ(fixture.journal, (Journal{fixture.pushOf(4), fixture.pushOf(4)}));
}

TEST(RuleStore, GroupNamesAreListedOnceInTextOrderWithTheEmptyName) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    std::vector<tolva::Rule> rules;
    for (const auto* group : {"b", "", "a", "b", "B"}) {
        // The size of the list so far makes hosts g0 to g4 distinct and lets the dates rise from
        // 100 to 104; a shared host would merge two groups.
        rules.push_back(hostRule("g" + std::to_string(rules.size()) + ".example", 100.0 + rules.size()));
        rules.back().group = group;
    }
    rules.push_back(hostRule("none.example", 200));
    store.addRules(rules);
    // Capitals sort before small letters, as their codes are lower. The rule without a group adds
    // no name, while the empty name is one.
    EXPECT_EQ(store.groupNames(), (std::vector<std::string>{"", "B", "a", "b"}));
}

struct SwitchCase {
    const char* name;
    std::optional<std::string> active;
    std::optional<std::string> chosen;
    tolva::SecurityLevel expectedLevel;
    bool sent;
};

class RuleStoreSwitchProfile : public testing::TestWithParam<SwitchCase> {};

TEST_P(RuleStoreSwitchProfile, APlaceBringsItsModeAndTheSameChoiceChangesNothing) {
    RuleStoreFixture fixture;
    // Saved before make(), because the store reads its settings as it is constructed.
    auto settings = *fixture.database->filterSettings();
    settings.activeProfile = GetParam().active;
    settings.securityLevel = tolva::SecurityLevel::agent;
    ASSERT_TRUE(fixture.database->saveFilterSettings(settings));
    AppSettings app;
    // “Home” has no level of its own, so arriving there keeps the current one.
    app.profiles = {{.name = "Café", .ssids = {"free"}, .securityLevel = tolva::SecurityLevel::coffeeShop},
                    {.name = "Home", .ssids = {"house"}, .securityLevel = std::nullopt}};
    ASSERT_TRUE(fixture.database->setValue(app, AppSettings::storageKey));
    auto& store = fixture.make();

    store.switchProfile(GetParam().chosen);
    EXPECT_EQ(store.filterSettings().activeProfile, GetParam().sent ? GetParam().chosen : GetParam().active);
    EXPECT_EQ(store.filterSettings().securityLevel, GetParam().expectedLevel);
    EXPECT_EQ(*fixture.database->filterSettings(), store.filterSettings());
    EXPECT_EQ(fixture.journal, GetParam().sent ? Journal{"link.settings"} : Journal{});
}

// A place that no profile describes still becomes the active one; the level stays, as it does when
// leaving for no place.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleStoreSwitchProfile,
    testing::Values(SwitchCase{"noneWhileNone", std::nullopt, std::nullopt, tolva::SecurityLevel::agent, false},
                    SwitchCase{"theActiveOne", "Home", "Home", tolva::SecurityLevel::agent, false},
                    SwitchCase{"placeWithMode", "Home", "Café", tolva::SecurityLevel::coffeeShop, true},
                    SwitchCase{"placeWithoutMode", "Café", "Home", tolva::SecurityLevel::agent, true},
                    SwitchCase{"unknownPlace", std::nullopt, "Moon", tolva::SecurityLevel::agent, true},
                    SwitchCase{"leavingEveryPlace", "Café", std::nullopt, tolva::SecurityLevel::agent, true}),
    caseName);

struct BlocklistCase {
    const char* name;
    const char* text;
    std::vector<std::string> expectedList;
    // A line is one entry, so two addresses with a comma between them come back whole.
    std::vector<std::string> rejected;
};

class RuleStoreEditFilterList : public testing::TestWithParam<BlocklistCase> {};

TEST_P(RuleStoreEditFilterList, AddsCanonicalEntriesOnceInOrderAndAlwaysStoresAndSends) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    auto settings = store.filterSettings();
    settings.ipBlocklist = {"192.0.2.7"};
    // Assignment sends nothing, so the one journal entry comes from editFilterList, even when the
    // text is empty.
    store.setFilterSettings(settings);

    EXPECT_EQ(store.editFilterList(GetParam().text), GetParam().rejected);
    EXPECT_EQ(store.filterSettings().ipBlocklist, GetParam().expectedList);
    EXPECT_EQ(fixture.database->filterSettings()->ipBlocklist, GetParam().expectedList);
    EXPECT_EQ(fixture.journal, Journal{"link.settings"});
}

// A comment after # is dropped, and a /32 range, which holds one address, is kept as the bare
// address. The order is that of text, not of numbers: “1.” stands before “19”, and that before
// “20”.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleStoreEditFilterList,
    testing::Values(BlocklistCase{"emptyText", "", {"192.0.2.7"}, {}},
                    BlocklistCase{
                        "twoOnOneLine", "198.51.100.1, 198.51.100.2", {"192.0.2.7"}, {"198.51.100.1, 198.51.100.2"}},
                    BlocklistCase{"rangeWithComment", "10.0.0.0/8 # office", {"10.0.0.0/8", "192.0.2.7"}, {}},
                    BlocklistCase{"fullWidthRange", "203.0.113.9/32", {"192.0.2.7", "203.0.113.9"}, {}},
                    BlocklistCase{"alreadyListed", "192.0.2.7\n192.0.2.7", {"192.0.2.7"}, {}},
                    BlocklistCase{"mixed",
                                  "2001:db8::1\nnot-an-address\n1.1.1.1",
                                  {"1.1.1.1", "192.0.2.7", "2001:db8::1"},
                                  {"not-an-address"}}),
    caseName);

TEST(RuleStore, UsageCountsOpenedAndBlockedEventsByWhatDecidedThem) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    // The signal is named by text, so renaming it would not stop the build: the spy would be
    // invalid and count nothing, and the expected 1 would fail.
    QSignalSpy changed(&store, SIGNAL(usageChanged()));
    const auto rule = tolva::UUID::random();
    auto event = [](tolva::FlowEvent::Kind kind, std::optional<tolva::UUID> id, double time) {
        tolva::FlowEvent made;
        made.kind = kind;
        made.matchedRuleID = id;
        made.timestamp = tolva::Date{time};
        return made;
    };
    std::vector<tolva::FlowEvent> batch;
    // The times are out of order: the last is 106, the latest 109, so keeping the last event's
    // time would fail.
    for (double time : {105.0, 101.0, 109.0, 102.0, 103.0, 108.0, 100.0, 104.0, 107.0, 106.0}) {
        batch.push_back(event(tolva::FlowEvent::Kind::opened, rule, time));
    }
    // A block by a built-in decision counts like the use of a rule, under that decision's id. The
    // three events after it add nothing: two are of kinds not counted, one names no rule.
    batch.push_back(event(tolva::FlowEvent::Kind::blocked, tolva::BuiltInRuleIDs::killSwitch, 50));
    batch.push_back(event(tolva::FlowEvent::Kind::closed, tolva::BuiltInRuleIDs::threat, 60));
    batch.push_back(event(tolva::FlowEvent::Kind::stats, tolva::BuiltInRuleIDs::threat, 60));
    batch.push_back(event(tolva::FlowEvent::Kind::opened, std::nullopt, 60));
    store.recordUsage(batch);

    const RuleStore::Usage expected{{rule, {.hits = 10, .lastUsed = tolva::Date{109}}},
                                    {tolva::BuiltInRuleIDs::killSwitch, {.hits = 1, .lastUsed = tolva::Date{50}}}};
    EXPECT_EQ(store.pendingUsage(), expected);
    EXPECT_EQ(store.usage(), expected);
    // One signal for the whole batch of 14 events, and none for a batch in which nothing counts.
    EXPECT_EQ(changed.count(), 1);
    store.recordUsage(std::vector{event(tolva::FlowEvent::Kind::closed, rule, 200)});
    EXPECT_EQ(changed.count(), 1);
}

TEST(RuleStore, EqualValuesAreKeptWithoutTellingObservers) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    QSignalSpy rules(&store, SIGNAL(rulesChanged()));
    QSignalSpy filter(&store, SIGNAL(filterSettingsChanged()));
    QSignalSpy app(&store, SIGNAL(appSettingsChanged()));
    QSignalSpy usage(&store, SIGNAL(usageChanged()));
    for (int round = 0; round < 2; ++round) {
        // hostRule draws a new id, so each round's list differs from the one before, while the
        // next line sets an equal list and stays silent. The random usage key works the same way,
        // hence 2 and 2. The settings of round two equal those of round one, hence 1 and 1.
        store.setRules({hostRule("a.example")});
        store.setRules(store.rules());
        auto settings = store.filterSettings();
        settings.killSwitch = true;
        store.setFilterSettings(settings);
        auto appSettings = store.appSettings();
        appSettings.autopilot = true;
        store.setAppSettings(appSettings);
        store.setUsage({{tolva::UUID::random(), {.hits = 1, .lastUsed = {}}}});
        store.setUsage(store.usage());
    }
    EXPECT_EQ(rules.count(), 2);  // two different rules, each set twice
    EXPECT_EQ(filter.count(), 1);
    EXPECT_EQ(app.count(), 1);
    EXPECT_EQ(usage.count(), 2);
    EXPECT_TRUE(fixture.journal.empty());  // assignment never sends
}

TEST(RuleStore, WithoutADatabaseRuleChangesShowNothingAndNothingReachesTheFilter) {
    ManualScheduler clock;
    Journal journal;
    FakeExtensionClient link(journal);
    RuleStore store(RuleStore::Opened{nullptr, "disk I/O error"}, RuleStore::Machine{}, clock);
    // The link is attached, so the empty journal at the end is due to the absent database, not to
    // an absent client.
    store.setExtensionClient(&link);
    store.upsert(hostRule("a.example"));
    store.addRules(std::vector{hostRule("b.example")});
    store.deleteRules({tolva::UUID::random()});
    store.switchProfile("Home");
    // Entries are still checked without a database: the good one joins the list in memory, the bad
    // one is returned.
    EXPECT_EQ(store.editFilterList("192.0.2.1\nnope"), std::vector<std::string>{"nope"});
    store.pushRules();
    EXPECT_TRUE(store.rules().empty());
    // In memory the settings change; the filter keeps its own.
    EXPECT_EQ(store.filterSettings().activeProfile, "Home");
    EXPECT_EQ(store.filterSettings().ipBlocklist, std::vector<std::string>{"192.0.2.1"});
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace sentora
