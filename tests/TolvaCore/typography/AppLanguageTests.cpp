/*
 * Checks the language list and the Arabic font rules with fixed inputs. The language tests go from
 * the full list, whose order rests on each entry's folded sort key, to the lookups that take a
 * stored or preferred code and give back either a supported one or nothing. The Arabic tests pin
 * the edges at which a weight or size changes its result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "typography/AppLanguage.h"
#include "typography/ArabicTypography.h"

namespace tolva {
namespace {

using Codes = std::optional<std::vector<std::string>>;

TEST(AppLanguage, AllSixteenInFoldedNameOrder) {
    const auto& all = AppLanguage::all();
    ASSERT_EQ(all.size(), 16u);
    std::set<std::string> codes;
    for (std::size_t i = 0; i < all.size(); ++i) {
        codes.insert(all[i].code);
        EXPECT_FALSE(all[i].displayName().empty()) << all[i].code;
        if (i > 0) {
            // Equal neighbouring keys pass here; that no code appears twice is proved by the set,
            // which must still hold sixteen entries after the loop.
            EXPECT_LE(all[i - 1].sortKey(), all[i].sortKey()) << all[i].code;
        }
    }
    EXPECT_EQ(codes.size(), 16u);

    // Gives the index of a code in the list, so a smaller number means an earlier place.
    const auto position = [&](std::string_view code) {
        return std::ranges::find(all, code, &AppLanguage::code) - all.begin();
    };
    // Accented and capitalised names among the plain ones, other scripts after the Latin names.
    EXPECT_LT(position("de"), position("en"));
    EXPECT_LT(position("en"), position("es"));
    EXPECT_LT(position("es"), position("fr"));
    EXPECT_LT(position("tr"), position("ru"));
    EXPECT_LT(position("ru"), position("ar"));
    EXPECT_LT(position("ar"), position("zh-Hans"));
}

TEST(AppLanguage, NamesInTheLanguageItselfWithACapital) {
    const std::pair<const char*, const char*> cases[] = {
        {"de", "Deutsch"},      {"fr", "Français"}, {"pt-BR", "Português (Brasil)"}, {"es-MX", "Español (México)"},
        {"nb", "Norsk bokmål"}, {"ru", "Русский"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(AppLanguage{code}.displayName(), name) << code;
    // The key drops both the capital and the accent, so "Español" sorts as "espanol", among the
    // plain Latin names.
    EXPECT_EQ(AppLanguage{"es"}.sortKey(), "espanol");
    EXPECT_TRUE(AppLanguage{"es-MX"}.displayName().starts_with(AppLanguage{"es"}.displayName()));
}

TEST(AppLanguage, StoredListsAndChoices) {
    EXPECT_EQ(AppLanguage::overrideList("fr"), Codes(std::vector<std::string>{"fr"}));
    EXPECT_EQ(AppLanguage::overrideList("zh-Hans"), Codes(std::vector<std::string>{"zh-Hans"}));
    // Codes match exactly: "pt" is refused although "pt-PT" is supported, and "FR" is refused
    // although "fr" is accepted.
    for (const auto& code :
         {std::optional<std::string>("pt"), std::optional<std::string>("FR"), std::optional<std::string>()}) {
        EXPECT_EQ(AppLanguage::overrideList(code), std::nullopt) << code.value_or("none");
    }

    EXPECT_EQ(AppLanguage::current(std::vector<std::string>{"pt-PT", "de"}), "pt-PT");
    // Only the first entry decides: "en-GB" gives nothing, and the supported "de" behind it is not
    // tried.
    EXPECT_EQ(AppLanguage::current(std::vector<std::string>{"en-GB", "de"}), std::nullopt);
    EXPECT_EQ(AppLanguage::current(std::vector<std::string>{}), std::nullopt);
    EXPECT_EQ(AppLanguage::current(std::nullopt), std::nullopt);
    EXPECT_EQ(AppLanguage::supported(std::vector<std::string>{"uk"}), "uk");

    EXPECT_EQ(AppLanguage::withCode("zh-Hans"), AppLanguage{"zh-Hans"});
    EXPECT_EQ(AppLanguage::withCode("zh-hans"), std::nullopt);
    EXPECT_EQ(AppLanguage::isSupported("nb"), "nb");
    EXPECT_EQ(AppLanguage::isSupported("no"), std::nullopt);
}

TEST(ArabicTypography, CodesFacesAndSizes) {
    for (const char* code : {"ar", "ar-SA", "ar_EG"}) EXPECT_TRUE(ArabicTypography::isArabic(code)) << code;
    for (const char* code : {"arn", "AR", "", "en"}) EXPECT_FALSE(ArabicTypography::isArabic(code)) << code;

    // Each pair of rows sits on both sides of a switch: 349 is still Light and 350 is Regular, and
    // the same happens at 550 and 750.
    const std::pair<int, std::string_view> faces[] = {
        {100, "Almarai-Light"}, {349, "Almarai-Light"}, {350, "Almarai-Regular"},   {549, "Almarai-Regular"},
        {550, "Almarai-Bold"},  {749, "Almarai-Bold"},  {750, "Almarai-ExtraBold"}, {900, "Almarai-ExtraBold"},
    };
    for (const auto& [weight, face] : faces) EXPECT_EQ(ArabicTypography::face(weight), face) << weight;

    // A size of 12.5 gains one point, while 13 and 20 come back unchanged.
    EXPECT_DOUBLE_EQ(ArabicTypography::adjustedSize(12.5), 13.5);
    EXPECT_DOUBLE_EQ(ArabicTypography::adjustedSize(13), 13);
    EXPECT_DOUBLE_EQ(ArabicTypography::adjustedSize(20), 20);
}

}  // namespace
}  // namespace tolva
