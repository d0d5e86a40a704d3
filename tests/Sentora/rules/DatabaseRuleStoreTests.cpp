/*
 * Exercises the rule store against a real database, in memory or at a path that cannot be opened,
 * with a fake extension client that writes what it receives into a journal. Comparing the journal
 * shows what was pushed and that nothing else was sent.
 */
#include <gtest/gtest.h>

#include "database/TolvaDatabase.h"
#include "flow/FlowEvent.h"
#include "rules/DatabaseRuleStore.h"
#include "support/FakeServices.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

tolva::Rule ruleFor(const std::string& host) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.remote = tolva::RemoteMatcher::host(host);
    rule.action = tolva::Action::deny;
    rule.createdAt = tolva::Date{1'700'000'000.0};
    return rule;
}

TEST(DatabaseRuleStore, ReadsTheStoredRulesAndSettingsAndPushesThemWhole) {
    auto database = *tolva::TolvaDatabase::inMemory();
    ASSERT_TRUE(database->saveRule(ruleFor("ads.example")));
    // The settings are read, changed in one field and saved whole, so the other fields keep their
    // stored values.
    auto settings = *database->filterSettings();
    settings.killSwitch = true;
    ASSERT_TRUE(database->saveFilterSettings(settings));

    // The store is built after both saves, so the rule and the kill switch it reports must have
    // come from the database.
    DatabaseRuleStore store(database);
    EXPECT_EQ(store.rules().size(), 1u);
    EXPECT_TRUE(store.filterSettings().killSwitch);
    Journal journal;
    FakeExtensionClient link(journal);
    store.setExtensionClient(&link);
    store.pushRules();
    EXPECT_EQ(journal, Journal{"link.rules 1"});
}

TEST(DatabaseRuleStore, ADatabaseThatCannotOpenLeavesAnErrorAndPushesNothing) {
    tolva::testing::TemporaryFolder folder;
    // The parent folder is never created, and SQLite creates a missing file but not a missing
    // folder, so opening fails.
    DatabaseRuleStore store(folder / "missing-folder" / "tolva.sqlite");
    EXPECT_FALSE(store.db());
    ASSERT_TRUE(store.loadError());
    Journal journal;
    FakeExtensionClient link(journal);
    store.setExtensionClient(&link);
    store.pushRules();
    EXPECT_TRUE(journal.empty());
}

TEST(DatabaseRuleStore, CountsHitsOfOpenedAndBlockedEventsThatNameTheirRule) {
    DatabaseRuleStore store(*tolva::TolvaDatabase::inMemory());
    const auto rule = tolva::UUID::random();
    auto event = [&](tolva::FlowEvent::Kind kind, double time, bool named) {
        tolva::FlowEvent made;
        made.kind = kind;
        made.timestamp = tolva::Date{time};
        if (named) made.matchedRuleID = rule;
        return made;
    };
    const std::vector<tolva::FlowEvent> events = {
        event(tolva::FlowEvent::Kind::opened, 200, true),  event(tolva::FlowEvent::Kind::blocked, 100, true),
        event(tolva::FlowEvent::Kind::closed, 300, true),  event(tolva::FlowEvent::Kind::stats, 400, true),
        event(tolva::FlowEvent::Kind::opened, 500, false),
    };
    // Of the five events, the opened one at 200 and the blocked one at 100 count, giving 2 hits.
    // The last use is the latest time, 200, although the event at 100 comes later in the list. The
    // closed and stats events add nothing despite their later times, and the event without a rule
    // creates no entry.
    store.recordUsage(events);
    ASSERT_EQ(store.pendingUsage().size(), 1u);
    EXPECT_EQ(store.pendingUsage().at(rule), (tolva::RuleUsage{.hits = 2, .lastUsed = tolva::Date{200}}));
}

}  // namespace
}  // namespace sentora
