/*
 * Tests a rule list that keeps a dedupe key beside each rule and reports whether a read or an
 * assignment changed it. One list is carried through a sequence of stored texts, with its rules
 * and keys compared after each read. A second test fills a list directly, reads the same rules
 * back from text, and looks up rules that share a key.
 */
#include <gtest/gtest.h>

#include "json/JSON.h"
#include "rulelist/RuleDedupe.h"
#include "rules/KeyedRules.h"
#include "rules/RuleStoreFixture.h"

namespace sentora {
namespace {

std::string textOf(const tolva::Rule& rule) { return tolva::JSON::textOf(tolva::JSON::encode(rule)); }

// Computes the expected keys afresh from the rules, in the same order, so a key left over from an
// earlier read would show.
std::vector<std::string> keysOf(const std::vector<tolva::Rule>& rules) {
    std::vector<std::string> keys;
    for (const auto& rule : rules) keys.push_back(tolva::RuleDedupe::key(rule));
    return keys;
}

// One list read again and again, as the store does after each change: what was read last must
// never leak into a later read, and an equal list is no change.
TEST(KeyedRules, EachReadGivesTheStoredRulesWithTheirKeys) {
    const auto a = hostRule("a.example", 1);
    const auto b = hostRule("b.example", 2);
    auto movedA = a;
    // Copied from a, so it keeps the same ID with a different host: a list that recognised rows by
    // ID alone would miss the change.
    movedA.remote = tolva::RemoteMatcher::host("c.example");
    struct Step {
        const char* what;
        std::vector<std::string> texts;
        bool changed;
        std::vector<tolva::Rule> rules;
    };
    // The order matters, because each "changed" flag is relative to the step before. The
    // undecodable row is skipped, which leaves b and movedA as they were and so counts as no
    // change. The extra leading space alters the text but not the rule. A repeated row is kept
    // twice.
    const Step steps[] = {
        {"first read", {textOf(a), textOf(b)}, true, {a, b}},
        {"the same texts", {textOf(a), textOf(b)}, false, {a, b}},
        {"another order", {textOf(b), textOf(a)}, true, {b, a}},
        {"a rule's row rewritten", {textOf(b), textOf(movedA)}, true, {b, movedA}},
        {"a row that does not decode", {textOf(b), "{not json", textOf(movedA)}, false, {b, movedA}},
        {"the same rule written otherwise", {" " + textOf(b), textOf(movedA)}, false, {b, movedA}},
        {"a row repeated", {textOf(b), textOf(b)}, true, {b, b}},
        {"a rule gone", {textOf(movedA)}, true, {movedA}},
        {"nothing stored", {}, true, {}},
    };
    KeyedRules list;
    for (const auto& [what, texts, changed, rules] : steps) {
        // Taken before the read, so that an equal address afterwards proves the rules were not
        // moved to new storage.
        const auto* before = list.rules().data();
        EXPECT_EQ(list.read(texts), changed) << what;
        // Rules taken from a list that did not change stay valid.
        if (!changed) {
            EXPECT_EQ(list.rules().data(), before) << what;
        }
        EXPECT_EQ(list.rules(), rules) << what;
        EXPECT_EQ(list.keys(), keysOf(rules)) << what;
    }
}

TEST(KeyedRules, AssignedRulesAreKeyedAndReadingThemBackIsNoChange) {
    const auto a = hostRule("a.example", 1);
    // Differs from a in letter case, a trailing dot and the action, yet the lookups below expect
    // both to have the same key.
    auto sameKey = hostRule("A.example.", 2, tolva::Action::allow);
    KeyedRules list;
    EXPECT_TRUE(list.assign({a, sameKey}));
    EXPECT_FALSE(list.assign({a, sameKey}));
    EXPECT_EQ(list.keys(), keysOf({a, sameKey}));
    EXPECT_FALSE(list.read({textOf(a), textOf(sameKey)}));

    const auto key = tolva::RuleDedupe::key(a);
    // The given ID is left out of the search, so a rule is not reported as its own duplicate.
    EXPECT_EQ(list.otherWithKey(key, a.id), sameKey.id);
    EXPECT_EQ(list.otherWithKey(key, sameKey.id), a.id);
    EXPECT_EQ(list.otherWithKey(key, tolva::UUID::random()), a.id);  // the first in order
    EXPECT_EQ(list.otherWithKey(tolva::RuleDedupe::key(hostRule("b.example")), a.id), std::nullopt);
}

}  // namespace
}  // namespace sentora
