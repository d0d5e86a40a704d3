/*
 * Tests how rules, their usage counts, and settings are stored and read back. Changes go through
 * TolvaDatabase, while the sqlite shell inspects the same file or plants rows the API would not
 * write. The cases cover what a row holds, which rules are kept out, that a failed batch changes
 * nothing, the order of the list, and how damaged values are reported.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StoreTestSupport.h"
#include "database/TolvaDatabase.h"

namespace tolva {
namespace {

using testing::openDatabase;
using testing::sqliteShell;
using testing::TemporaryFolder;

// The id must be a valid UUID, since the parse result is used unchecked. App, action and the
// enabled flag keep their defaults.
Rule makeRule(const char* id, double createdAt, Lifetime lifetime = Lifetime::forever()) {
    Rule rule;
    rule.id = *UUID::parse(id);
    rule.remote = RemoteMatcher::host("example.com");
    rule.lifetime = lifetime;
    rule.createdAt = Date{createdAt};
    return rule;
}

// The ids sort as A, B, C, which the tests on ordering depend on.
constexpr const char* idA = "AAAAAAAA-0000-4000-8000-000000000001";
constexpr const char* idB = "BBBBBBBB-0000-4000-8000-000000000002";
constexpr const char* idC = "CCCCCCCC-0000-4000-8000-000000000003";

class RuleStorage : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::filesystem::path file = folder / "tolva.sqlite";
    std::shared_ptr<TolvaDatabase> database = openDatabase(file);

    std::vector<UUID> storedIDs() {
        std::vector<UUID> ids;
        const auto rules = database->rules();
        for (const Rule& rule : rules.value()) ids.push_back(rule.id);
        return ids;
    }
};

TEST_F(RuleStorage, RowHoldsTheColumnsBesideTheRulesJSON) {
    // The id is given in lower case and comes back from the table in upper case. Every column
    // checked below differs from the default here, and the second rule then shows the defaults: no
    // app gives NULL, and the action is deny.
    Rule rule = makeRule("6f9619ff-8b86-4011-b42d-00cf4fc964ff", 1700000000.25, Lifetime::untilAppQuits(812));
    rule.app = AppIdentity{"com.example.App", "ABCDE12345", "/opt/app", false, false};
    rule.action = Action::allow;
    rule.enabled = false;
    ASSERT_TRUE(database->saveRule(rule));
    ASSERT_TRUE(database->saveRule(makeRule(idA, 5, Lifetime::untilRestart())));

    EXPECT_EQ(
        sqliteShell(file, "SELECT id, quote(appKey), action, lifetimeKind, enabled, createdAt FROM rules ORDER BY id;"),
        "6F9619FF-8B86-4011-B42D-00CF4FC964FF|'ABCDE12345:com.example.App'|allow|untilAppQuits|0|1700000000.25\n"
        "AAAAAAAA-0000-4000-8000-000000000001|NULL|deny|untilRestart|1|5.0\n");
    const auto json = sqliteShell(file, "SELECT json FROM rules WHERE id LIKE '6F96%';");
    EXPECT_EQ(JSON::decode<Rule>(JSON::bytesOf(json)), rule);
}

TEST_F(RuleStorage, RulesForOneConnectionAreNeverStored) {
    ASSERT_TRUE(database->saveRule(makeRule(idA, 1, Lifetime::once())));
    EXPECT_TRUE(database->rules()->empty());

    // The rule for one connection is left out without failing the batch, so the other rule in the
    // list is still stored.
    const std::vector<Rule> rules{makeRule(idA, 1, Lifetime::once()), makeRule(idB, 2)};
    ASSERT_TRUE(database->replaceRules(rules));
    EXPECT_EQ(storedIDs(), (std::vector{*UUID::parse(idB)}));
    ASSERT_TRUE(database->saveRules(std::vector{makeRule(idC, 3, Lifetime::once()), makeRule(idA, 4)}));
    // saveRules adds to what is there, so B stays. It comes first because it was created at 2 and
    // A at 4.
    EXPECT_EQ(storedIDs(), (std::vector{*UUID::parse(idB), *UUID::parse(idA)}));
}

TEST_F(RuleStorage, SavingAgainUpdatesTheOneRow) {
    ASSERT_TRUE(database->saveRule(makeRule(idA, 1)));
    Rule changed = makeRule(idA, 1);
    changed.action = Action::allow;
    changed.note = "changed";
    ASSERT_TRUE(database->saveRule(changed));
    EXPECT_EQ(database->rules(), (std::vector{changed}));
    EXPECT_EQ(sqliteShell(file, "SELECT count(*), action FROM rules;"), "1|allow\n");
}

TEST_F(RuleStorage, ReplacingAndSavingManyAreAllOrNothing) {
    ASSERT_TRUE(database->replaceRules(std::vector{makeRule(idA, 1), makeRule(idB, 2)}));

    // A rule that cannot be encoded (a date that is not a number) in the middle of the list.
    const std::vector<Rule> failing{makeRule(idC, 3), makeRule(idB, NAN), makeRule(idA, 4)};
    const auto replaced = database->replaceRules(failing);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().kind, DatabaseError::Kind::coding);
    EXPECT_EQ(storedIDs(), (std::vector{*UUID::parse(idA), *UUID::parse(idB)}));
    EXPECT_FALSE(database->saveRule(makeRule(idC, NAN)));
    ASSERT_FALSE(database->saveRules(failing));
    EXPECT_EQ(storedIDs(), (std::vector{*UUID::parse(idA), *UUID::parse(idB)}));

    ASSERT_TRUE(database->replaceRules({}));
    EXPECT_TRUE(database->rules()->empty());
}

TEST_F(RuleStorage, ListIsOrderedByCreationThenIDAndSkipsRowsThatDoNotDecode) {
    // A and B share the creation time 2 and are given in the order B, A, so only the tie-break by
    // id puts A first.
    ASSERT_TRUE(database->replaceRules(std::vector{makeRule(idC, 1), makeRule(idB, 2), makeRule(idA, 2)}));
    // With creation time 0 this row would head the list if it were not skipped.
    sqliteShell(
        file,
        "INSERT INTO rules (id, action, lifetimeKind, createdAt, json) VALUES ('junk', 'deny', 'forever', 0, '{');");
    EXPECT_EQ(storedIDs(), (std::vector{*UUID::parse(idC), *UUID::parse(idA), *UUID::parse(idB)}));
}

TEST_F(RuleStorage, DeletingARuleTakesItsUsageButReplacingDoesNot) {
    ASSERT_TRUE(database->replaceRules(std::vector{makeRule(idA, 1), makeRule(idB, 2)}));
    // Both rules have a usage row before either goes: A is then removed by deleteRule and B by
    // replacing the list with an empty one.
    ASSERT_TRUE(database->recordRuleUsage({{*UUID::parse(idA), {1, Date{1}}}, {*UUID::parse(idB), {1, Date{1}}}}));

    ASSERT_TRUE(database->deleteRule(*UUID::parse(idA)));
    ASSERT_TRUE(database->deleteRule(*UUID::parse(idC)));  // no such rule: nothing happens
    EXPECT_EQ(storedIDs(), (std::vector{*UUID::parse(idB)}));
    ASSERT_TRUE(database->replaceRules({}));
    // Only B's usage is left, although no rule remains.
    EXPECT_EQ(sqliteShell(file, "SELECT ruleID FROM rule_usage;"), std::string(idB) + "\n");
}

TEST_F(RuleStorage, ObservedListsFollowEveryChange) {
    // The stream is opened before the changes, so its first list is the empty one from that
    // moment.
    const auto stream = database->observeRules();
    ASSERT_TRUE(database->saveRule(makeRule(idA, 1)));
    ASSERT_TRUE(database->deleteRule(*UUID::parse(idA)));

    using namespace std::chrono_literals;
    // A wait of zero ends the loop as soon as no list is queued. The sizes 0, 1, 0 show that each
    // change delivered its own list, with none merged.
    std::vector<std::size_t> sizes;
    while (auto lists = stream->next(0ms)) sizes.push_back(lists->value().size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1, 0}));
}

TEST_F(RuleStorage, ValuesAreStoredAsJSONAndReadBackOnlyAsTheirOwnType) {
    EXPECT_EQ(database->value<Rule>("absent").value(), std::nullopt);

    const Rule rule = makeRule(idA, 1);
    ASSERT_TRUE(database->setValue(rule, "record"));
    ASSERT_TRUE(database->setValue(std::vector{rule, rule}, "list"));
    EXPECT_EQ(database->value<Rule>("record").value(), rule);
    EXPECT_EQ(database->value<Rule>("list").value(), std::nullopt);  // another shape reads as absent

    ASSERT_TRUE(database->setValue(makeRule(idB, 2), "record"));
    EXPECT_EQ(database->value<Rule>("record").value()->id, *UUID::parse(idB));
    // The second write under "record" replaced the first, so three writes leave two rows.
    EXPECT_EQ(sqliteShell(file, "SELECT count(*) FROM settings;"), "2\n");
}

TEST_F(RuleStorage, FilterSettingsAreTheDefaultsOnlyWhenNoneAreStored) {
    EXPECT_EQ(database->filterSettings(), FilterSettings{});

    FilterSettings strict;
    strict.killSwitch = true;
    strict.setMode(FilterSettings::Mode::silentDeny);
    ASSERT_TRUE(database->saveFilterSettings(strict));
    EXPECT_EQ(database->filterSettings(), strict);
    EXPECT_EQ(
        sqliteShell(file, "SELECT json_extract(value, '$.killSwitch') FROM settings WHERE key = 'filterSettings';"),
        "1\n");
}

TEST_F(RuleStorage, UnreadableFilterSettingsAreAnErrorNotTheDefaults) {
    FilterSettings strict;
    strict.killSwitch = true;
    ASSERT_TRUE(database->saveFilterSettings(strict));

    // The text is still valid JSON, but a string stands where a boolean belongs, so decoding is
    // what fails.
    sqliteShell(file, "UPDATE settings SET value = '{\"killSwitch\": \"yes\"}' WHERE key = 'filterSettings';");
    const auto undecodable = database->filterSettings();
    ASSERT_FALSE(undecodable);
    EXPECT_EQ(undecodable.error().kind, DatabaseError::Kind::coding);
    // The generic read treats the same row as absent. filterSettings must not, or a damaged kill
    // switch would quietly turn into the default settings.
    EXPECT_EQ(database->value<FilterSettings>("filterSettings").value(), std::nullopt);

    // With the table gone the query itself fails, which must be told apart from a value that does
    // not decode.
    sqliteShell(file, "ALTER TABLE settings RENAME TO settings_elsewhere;");
    const auto failedRead = database->filterSettings();
    ASSERT_FALSE(failedRead);
    EXPECT_EQ(failedRead.error().kind, DatabaseError::Kind::sqlite);
}

}  // namespace
}  // namespace tolva
