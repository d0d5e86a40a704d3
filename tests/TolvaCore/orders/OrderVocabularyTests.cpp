/*
 * Checks the phrase tables that orders are matched against, first as authored and then as the
 * lists built from them. The families array ties a table to its expected size, and two tests walk
 * it: one looks for repeated, added or lost entries, the other compares normalize with a fixture
 * for every phrase. The last test examines vocabulary(), where normal form, freedom from
 * duplicates and longest-first order are checked on three lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ranges>
#include <set>
#include <span>
#include <string>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "orders/OrderPhrases.h"
#include "orders/OrderText.h"
#include "orders/OrderVocabulary.h"
#include "support/Fixtures.h"

namespace tolva::CommandInterpreter {
namespace {

namespace P = OrderPhrases;

// The name is also half of the key into the fixture, so it must match the first column there. The
// span only views the phrase table and owns nothing.
struct Family {
    const char* name;
    std::span<const std::string_view> phrases;
    std::size_t distinct;  // as the phrase tables are authored
};

// Adding or removing a phrase means changing its count here and its row in the fixture, since both
// are checked exactly.
const Family families[] = {
    {"underAttack", P::underAttack, 27},
    {"paranoid", P::paranoid, 20},
    {"coffeeShop", P::coffeeShop, 74},
    {"agent", P::agent, 26},
    {"home", P::home, 30},
    {"modeWords", P::modeWords, 21},
    {"autopilotPhrases", P::autopilotPhrases, 19},
    {"silentWords", P::silentWords, 13},
    {"alertPhrases", P::alertPhrases, 20},
    {"killSwitchPhrases", P::killSwitchPhrases, 53},
    {"firewallWords", P::firewallWords, 32},
    {"onWords", P::onWords, 27},
    {"offWords", P::offWords, 34},
    {"unblockPhrases", P::unblockPhrases, 51},
    {"allowVerbs", P::allowVerbs, 45},
    {"blockVerbs", P::blockVerbs, 56},
    {"politeWords", P::politeWords, 22},
    {"targetSeparators", P::targetSeparators, 21},
    {"connectionWords", P::connectionWords, 38},
    {"neverAllowPhrases", P::neverAllowPhrases, 34},
    {"nsfw", P::nsfw, 18},
    {"gambling", P::gambling, 13},
    {"drugs", P::drugs, 6},
    {"gaming", P::gaming, 14},
    {"adsTrackers", P::adsTrackers, 14},
    {"malwareScams", P::malwareScams, 13},
    {"socialMedia", P::socialMedia, 4},
    {"fillerWords", P::fillerWords, 41},
    {"childSafetyPhrases", P::childSafetyPhrases, 15},
    {"safariOnlyPhrases", P::safariOnlyPhrases, 8},
    {"stopWords", P::stopWords, 88},
    {"night", P::night, 41},
    {"evening", P::evening, 8},
    {"weekends", P::weekends, 34},
    {"officeHours", P::officeHours, 30},
    {"negationWords", P::negationWords, 28},
    {"clauseWords", P::clauseWords, 43},
    {"timeLeads", P::timeLeads, 77},
    {"dayWords", P::dayWords, 53},
    {"clockNames", P::clockNames, 22},
    {"clockSuffixes", P::clockSuffixes, 19},
    {"durationLeads", P::durationLeads, 12},
    {"durationCounts", P::durationCounts, 33},
    {"durationUnits", P::durationUnits, 86},
};

TEST(OrderVocabulary, EveryFamilyHoldsItsAuthoredEntriesOnce) {
    for (const Family& family : families) {
        // The set drops repeats. A duplicate raises phrases.size() but not distinct.size(), which
        // tells it apart from an entry added or removed.
        const std::set<std::string_view> distinct(family.phrases.begin(), family.phrases.end());
        EXPECT_EQ(distinct.size(), family.distinct) << family.name;
        EXPECT_EQ(family.phrases.size(), family.distinct) << family.name;
    }
}

// The fixture was written by tests/tools/make_order_phrase_fixture.py with Python's unicodedata.
TEST(OrderVocabulary, NormalizationAgreesWithAnIndependentFoldingOverEveryPhrase) {
    // Keyed by family and phrase together, because one phrase can stand in two families.
    std::map<std::pair<std::string, std::string>, std::string> expected;
    text::forEachNonEmptyLine(testing::fixtureText("orders/normalized-phrases.tsv"), [&](std::string_view line) {
        const auto fields = text::splitKeepingEmpty(line, '\t');
        // A failed ASSERT returns from the lambda only: the bad line is reported and skipped, and
        // reading goes on.
        ASSERT_EQ(fields.size(), 3u) << line;
        expected[{fields[0], fields[1]}] = fields[2];
    });
    std::size_t checked = 0;
    for (const Family& family : families) {
        for (const std::string_view phrase : family.phrases) {
            const auto found = expected.find({family.name, std::string(phrase)});
            // Must stop the test here, because found is dereferenced on the next line.
            ASSERT_NE(found, expected.end()) << family.name << ": " << phrase << " is missing from the fixture";
            EXPECT_EQ(normalize(phrase), found->second) << family.name << ": " << phrase;
            ++checked;
        }
    }
    // Catches the reverse case, fixture rows whose phrase is no longer in a table.
    EXPECT_EQ(checked, expected.size());
}

TEST(OrderVocabulary, ListsAreNormalizedWithoutDuplicatesLongestFirst) {
    const Vocabulary& v = vocabulary();
    const auto has = [](const auto& list, std::string_view phrase) {
        return std::ranges::find(list, phrase) != list.end();
    };
    EXPECT_TRUE(has(v.modeWords, "go") && has(v.modeWords, "set") && has(v.targetSeparators, "to"));
    EXPECT_TRUE(v.shields[1].second.contains("jeux d argent"));
    EXPECT_EQ(v.shields[1].second.size(), 12u);  // "jeux d'argent" and "jeux d argent" are one
    // normalize removes accents, so an entry kept as "café" could not match a normalized order.
    EXPECT_TRUE(has(v.securityLevels[2].second, "cafe") && !has(v.securityLevels[2].second, "café"));
    EXPECT_TRUE(has(v.securityLevels[2].second, "кавярня"));
    // These differ only in spacing, which normalize does not even out, so each spelling needs its
    // own entry.
    EXPECT_TRUE(has(v.autopilotPhrases, "vigila pilot") && has(v.autopilotPhrases, "vigi la pilot") &&
                has(v.autopilotPhrases, "vigilapilot"));
    EXPECT_EQ(std::ranges::count(v.commandWords, "izin ver"), 2);  // a polite word and an allow verb

    for (const auto& list : {v.blockVerbs, v.killSwitchPhrases, v.connectionWords}) {
        std::set<std::string> seen;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // An entry that normalize would still change could not be found in normalized text.
            EXPECT_EQ(list[i], normalize(list[i]));
            EXPECT_TRUE(seen.insert(list[i]).second) << list[i];
            if (i > 0) {
                // Longest first lets "dont block" be tried before "block". Length is counted in
                // characters, not bytes, so Cyrillic and Han phrases are not ranked as longer for
                // their encoding. Phrases of equal length may stand in either order.
                EXPECT_GE(unicode::characterCount(list[i - 1]), unicode::characterCount(list[i])) << list[i];
            }
        }
    }
    // The order is pinned because levels are read by position, as securityLevels[2] is above.
    // Paranoid stands before home, in keeping with "paranoid at home" giving paranoid.
    const auto levels = std::views::keys(v.securityLevels);
    EXPECT_TRUE(
        std::ranges::equal(levels, std::array{SecurityLevel::underAttack, SecurityLevel::paranoid,
                                              SecurityLevel::coffeeShop, SecurityLevel::agent, SecurityLevel::home}));
}

}  // namespace
}  // namespace tolva::CommandInterpreter
