/*
 * Looks up interface texts in per-language files and works out which languages to try. Locale
 * variables become an ordered list of languages, the first one with a usable file supplies the
 * table, and a key without a translation is returned as its own text. English therefore needs no
 * file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "StringTable.h"
#include "support/ScopedEnvironment.h"
#include "support/TestPaths.h"

namespace tolva::platform {
namespace {

const std::filesystem::path fixtureStrings = std::filesystem::path(TOLVA_TEST_FIXTURES) / "strings";

TEST(StringTable, TheFirstLanguageWithAReadableFileServesAndKeysStandForThemselves) {
    struct Case {
        std::vector<std::string> languages;
        const char* home;
    };
    // The order of the list decides: in the second case "de" has a file too, but an earlier
    // language already serves. With no usable language the key "Home" comes back.
    const Case cases[] = {
        {{"de"}, "Zuhause"},
        {{"fr", "pt_BR", "pt", "de"}, "Lar"},
        {{"es", "de"}, "Zuhause"},    // es.json is broken JSON: passed over
        {{"../strings/de"}, "Home"},  // a language never names a path
        {{}, "Home"},
    };
    for (const auto& [languages, home] : cases) {
        const auto table = StringTable::load(fixtureStrings, languages);
        EXPECT_EQ(table.text("Home"), home) << (languages.empty() ? "" : languages.front());
        EXPECT_EQ(table.text("Not translated"), "Not translated");
    }
    // An entry whose value is not text counts as untranslated.
    EXPECT_EQ(StringTable::load(fixtureStrings, {"de"}).text("Paranoid"), "Paranoid");
    // A missing folder is no error; it gives a table without entries.
    EXPECT_EQ(StringTable::load(fixtureStrings / "missing", {"de"}).text("Home"), "Home");
}

TEST(StringTable, LocaleNamesGiveTheLanguageAndItsBase) {
    using List = std::vector<std::string>;
    // The encoding and the modifier are dropped first, then the territory: "pt_BR.UTF-8@euro"
    // becomes "pt_BR", then "pt".
    EXPECT_EQ(StringTable::languagesOf("pt_BR.UTF-8@euro"), (List{"pt_BR", "pt"}));
    EXPECT_EQ(StringTable::languagesOf("de"), (List{"de"}));
    EXPECT_EQ(StringTable::languagesOf("C.UTF-8"), List{});
    EXPECT_EQ(StringTable::languagesOf("POSIX"), List{});
    EXPECT_EQ(StringTable::languagesOf(""), List{});
}

TEST(StringTable, PreferredLanguagesFollowTheLocaleVariables) {
    using List = std::vector<std::string>;
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* language;
        List expected;
    };
    // LC_ALL wins over LANG. LANGUAGE is a colon-separated list that goes ahead of the locale's
    // own languages, each entry followed by its base.
    const Case cases[] = {
        {nullptr, "de_DE.UTF-8", nullptr, {"de_DE", "de"}},
        {"fr_FR.UTF-8", "de_DE.UTF-8", nullptr, {"fr_FR", "fr"}},
        {nullptr, "de_DE.UTF-8", "pt_BR:es", {"pt_BR", "pt", "es", "de_DE", "de"}},
        {nullptr, "C.UTF-8", "de", {}},  // under the C locale the texts stay English
        {nullptr, nullptr, nullptr, {}},
    };
    for (const auto& [lcAll, lang, language, expected] : cases) {
        // LC_MESSAGES is passed in each case too, so that a value from the machine running the
        // test cannot change the result.
        const testing::ScopedEnvironment environment{
            {"LC_ALL", lcAll}, {"LC_MESSAGES", nullptr}, {"LANG", lang}, {"LANGUAGE", language}};
        EXPECT_EQ(StringTable::preferredLanguages(), expected)
            << (lang ? lang : "") << " " << (language ? language : "");
    }
}

}  // namespace
}  // namespace tolva::platform
