#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include "kit/AppFont.h"
#include "kit/FontRules.h"
#include "support/CaseName.h"
#include "support/TemporaryFolder.h"
#include "typography/FontCatalog.h"

namespace sentora {
namespace {

using tolva::ScriptGroup;
using tolva::TextRole;
using tolva::TypographySettings;
using Style = TypographySettings::Style;

TypographySettings custom(std::map<std::string, std::string> faces) {
    return {.style = Style::custom, .custom = std::move(faces)};
}
const TypographySettings standard = TypographySettings::defaultSettings;
const TypographySettings shield{.style = Style::shield, .custom = {}};

struct SizeCase {
    const char* name;
    double size;
    int weight;
    FontDesign design;
    std::optional<TextRole> role;
    TypographySettings settings;
    ScriptGroup script;
    FontChoice expected;
};

class FontForSize : public testing::TestWithParam<SizeCase> {};

TEST_P(FontForSize, FollowsTheStyleRoleScaleAndScript) {
    const auto& c = GetParam();
    EXPECT_EQ(FontRules::font(c.size, c.weight, c.design, c.role, c.settings, c.script), c.expected);
}

FontChoice system(double size, int weight, FontDesign design = FontDesign::standard) {
    return {.pointSize = size, .weight = weight, .design = design};
}
FontChoice face(const char* name, double size, int weight) {
    return {.faces = {name}, .pointSize = size, .weight = weight};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontForSize,
    testing::Values(
        SizeCase{"monospacedIsAlwaysSystem", 30, 700, FontDesign::monospaced, TextRole::heading, shield,
                 ScriptGroup::latin, system(30, 700, FontDesign::monospaced)},
        SizeCase{"largeMediumIsHeading",
                 24,
                 500,
                 FontDesign::standard,
                 {},
                 shield,
                 ScriptGroup::latin,
                 face("VigilaStencil-Regular", 24, 800)},
        SizeCase{"largeRegularIsBody", 24, 400, FontDesign::standard, {}, shield, ScriptGroup::latin, system(24, 400)},
        SizeCase{"smallBoldIsBody", 23.5, 700, FontDesign::standard, {}, shield, ScriptGroup::latin, system(23.5, 700)},
        SizeCase{"rajdhaniGrowsBy15Percent", 20, 400, FontDesign::standard, TextRole::heading,
                 custom({{"latin.heading", "rajdhani"}}), ScriptGroup::latin, face("Rajdhani-Medium", 23, 500)},
        SizeCase{"otherFacesKeepTheirSize", 20, 400, FontDesign::standard, TextRole::heading, shield,
                 ScriptGroup::latin, face("VigilaStencil-Regular", 20, 800)},
        SizeCase{"arabicSmallGainsAPoint",
                 12,
                 400,
                 FontDesign::standard,
                 {},
                 standard,
                 ScriptGroup::arabic,
                 face("Almarai-Regular", 13, 400)},
        SizeCase{"arabicJustBelowGainsAPoint",
                 12.9,
                 400,
                 FontDesign::standard,
                 {},
                 standard,
                 ScriptGroup::arabic,
                 face("Almarai-Regular", 13.9, 400)},
        SizeCase{"arabicAt13Stays",
                 13,
                 400,
                 FontDesign::standard,
                 {},
                 standard,
                 ScriptGroup::arabic,
                 face("Almarai-Regular", 13, 400)},
        SizeCase{"latinInterfaceKeepsSmallSize",
                 12,
                 400,
                 FontDesign::standard,
                 {},
                 custom({{"latin.body", "almarai"}}),
                 ScriptGroup::latin,
                 face("Almarai-Regular", 12, 400)},
        SizeCase{"nearestWeightTiesToHeavier",
                 14,
                 550,
                 FontDesign::standard,
                 {},
                 custom({{"arabic.body", "almarai"}}),
                 ScriptGroup::arabic,
                 face("Almarai-Bold", 14, 700)},
        SizeCase{"changaTakesTheWeightAskedFor",
                 30,
                 600,
                 FontDesign::standard,
                 TextRole::heading,
                 custom({{"arabic.heading", "changa"}}),
                 ScriptGroup::arabic,
                 {.faces = {"Changa-Regular"}, .pointSize = 30, .weight = 600, .appliesWeight = true}},
        SizeCase{"unknownChoiceFallsBackToTheDefault", 30, 700, FontDesign::standard, TextRole::heading,
                 custom({{"latin.heading", "no-such-font"}}), ScriptGroup::latin, system(30, 700)}),
    caseName);

TEST(FontForTextStyle, StandardLatinUsesTheSystemFontAtTheTableSizes) {
    const std::vector<std::tuple<TextStyle, double, int>> table = {
        {TextStyle::largeTitle, 26, 700}, {TextStyle::title, 22, 700},    {TextStyle::title2, 17, 600},
        {TextStyle::title3, 15, 400},     {TextStyle::headline, 13, 600}, {TextStyle::subheadline, 11, 400},
        {TextStyle::callout, 12, 400},    {TextStyle::footnote, 10, 400}, {TextStyle::caption, 10, 400},
        {TextStyle::caption2, 10, 400},   {TextStyle::body, 13, 400},
    };
    for (const auto& [style, size, weight] : table) {
        EXPECT_EQ(FontRules::font(style, standard, ScriptGroup::latin), system(size, weight)) << tolva::rawValue(style);
    }
    EXPECT_FALSE(FontRules::setsWindowFont(standard, ScriptGroup::latin));
}

TEST(FontForTextStyle, StandardArabicUsesTheBodyFaceAndOnlyLargeTitleIsAHeading) {
    EXPECT_EQ(FontRules::font(TextStyle::largeTitle, standard, ScriptGroup::arabic), face("Almarai-Bold", 26, 700));
    EXPECT_EQ(FontRules::font(TextStyle::footnote, standard, ScriptGroup::arabic), face("Almarai-Regular", 11, 400));
    // Under the shield look only the large title reaches the heading face.
    EXPECT_EQ(FontRules::font(TextStyle::largeTitle, shield, ScriptGroup::latin),
              face("VigilaStencil-Regular", 26, 800));
    EXPECT_EQ(FontRules::font(TextStyle::title, shield, ScriptGroup::latin), system(22, 700));
    EXPECT_TRUE(FontRules::setsWindowFont(standard, ScriptGroup::arabic));
}

TEST(FontForStencil, IsTheHeavyStencilAndGainsTheArabicPoint) {
    EXPECT_EQ(FontRules::stencil(40, ScriptGroup::latin), face("VigilaStencil-Regular", 40, 800));
    EXPECT_EQ(FontRules::stencil(12, ScriptGroup::arabic), face("VigilaStencil-Regular", 13, 800));
    EXPECT_EQ(FontRules::stencil(12, ScriptGroup::cyrillic), face("VigilaStencil-Regular", 12, 800));
}

// The fonts menus draw each option's title in its own semibold face at 12 points.
TEST(FontSample, IsTheOptionsSemiboldFaceAtTwelvePoints) {
    const auto option = [](const char* id) { return *tolva::FontCatalog::option(id); };
    EXPECT_EQ(FontRules::sample(option("system"), ScriptGroup::latin), system(12, 600));
    EXPECT_EQ(FontRules::sample(option("rajdhani"), ScriptGroup::latin), face("Rajdhani-SemiBold", 12 * 1.15, 600));
    // The nearest weight, the heavier of two equally near: Almarai has 400 and 700, not 600.
    EXPECT_EQ(FontRules::sample(option("almarai"), ScriptGroup::latin), face("Almarai-Bold", 12, 700));
    EXPECT_EQ(FontRules::sample(option("almarai"), ScriptGroup::arabic), face("Almarai-Bold", 13, 700));
    EXPECT_EQ(FontRules::sample(option("black-ops"), ScriptGroup::arabic), face("BlackOpsOne-Regular", 12, 400));
    auto changa = face("Changa-Regular", 12, 600);
    changa.appliesWeight = true;
    EXPECT_EQ(FontRules::sample(option("changa"), ScriptGroup::latin), changa);
}

class TypographyStoreTest : public testing::Test {
protected:
    std::unique_ptr<QSettings> settings() {
        return std::make_unique<QSettings>(QString::fromStdString((folder / "settings.ini").string()),
                                           QSettings::IniFormat);
    }
    tolva::testing::TemporaryFolder folder;
};

TEST_F(TypographyStoreTest, ReadsTheEarlierStyleOnlyWithoutTheRecordAndThenReplacesIt) {
    const auto encoded = [](const TypographySettings& value) {
        const auto bytes = tolva::JSON::encode(value);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    };
    struct Case {
        const char* name;
        std::optional<QString> legacy;
        std::optional<QByteArray> record;
        TypographySettings expected;
    };
    const std::vector<Case> cases = {
        {"neither", {}, {}, standard},
        {"legacyAlone", "shield", {}, shield},
        {"legacyUnknown", "fancy", {}, standard},
        {"recordWins", "shield", encoded(custom({{"latin.heading", "rajdhani"}})),
         custom({{"latin.heading", "rajdhani"}})},
        {"recordUnreadable", {}, QByteArray("not json"), standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto store = settings();
            store->clear();
            if (c.legacy) store->setValue("typographyStyle", *c.legacy);
            if (c.record) store->setValue("typography", *c.record);
        }
        auto store = settings();
        EXPECT_EQ(TypographyStore::load(*store), c.expected);
        EXPECT_FALSE(store->contains("typographyStyle"));
        // Every later start reads the same choice, from the record alone.
        EXPECT_EQ(TypographyStore::load(*settings()), c.expected);
    }
}

TEST_F(TypographyStoreTest, SettingSavesAlwaysAndNotifiesOnlyAChange) {
    AppFont fonts(settings(), std::nullopt, ScriptGroup::latin);
    QSignalSpy changes(&fonts, &AppFont::settingsChanged);
    fonts.setSettings(standard);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(settings()->contains("typography"));
    fonts.setSettings(shield);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(fonts.revision(), 1);
    EXPECT_EQ(TypographyStore::load(*settings()), shield);

    // The window's font follows the change of style.
    AppFont arabic(settings(), std::nullopt, ScriptGroup::arabic);
    EXPECT_TRUE(arabic.setsWindowFont());
    QSignalSpy windowFont(&arabic, &AppFont::settingsChanged);
    arabic.setSettings(custom({{"arabic.body", "system"}}));
    EXPECT_EQ(windowFont.count(), 1);
    EXPECT_FALSE(arabic.setsWindowFont());
}

}  // namespace
}  // namespace sentora
