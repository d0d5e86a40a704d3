/*
 * Checks how a text's script, role and weight lead to a font. A language code gives the script,
 * size and weight give the role, the catalogue says which fonts are offered for that pair, and the
 * settings pick one by style. Custom choices are kept as plain text under a "script.role" key and
 * judged when a font is asked for, so settings may hold choices that do not apply. The last test
 * covers the JSON form, which tolerates damaged fields but not a damaged document.
 */
#include <gtest/gtest.h>

#include "typography/FontCatalog.h"
#include "typography/TypographySettings.h"

namespace tolva {
namespace {

using enum ScriptGroup;
using enum TextRole;
using Style = TypographySettings::Style;

// Keeps the catalogue's order, so the comparisons below fail on a reordered list as well as on a
// wrong one.
std::vector<std::string> ids(const std::vector<FontOption>& options) {
    std::vector<std::string> result;
    for (const auto& option : options) result.push_back(option.id);
    return result;
}

TEST(ScriptGroup, FromTheLanguageOfACode) {
    // The language is the first non-empty piece between "-" and "_", so "-_zh" is Chinese. Case
    // counts, which leaves "ZH" as Latin, and later pieces are not consulted: "sr-Cyrl" is Latin
    // in spite of its script part. An empty code is Latin too.
    const std::pair<const char*, ScriptGroup> cases[] = {
        {"zh-Hans", chinese}, {"ar_EG", arabic}, {"uk", cyrillic},  {"ru-RU", cyrillic}, {"sr-Cyrl", latin},
        {"", latin},          {"ZH", latin},     {"-_zh", chinese}, {"en", latin},
    };
    for (const auto& [code, script] : cases) EXPECT_EQ(scriptGroupForLanguage(code), script) << code;
}

// A heading needs both a weight of at least 500 and a size of at least 24. Missing either by a
// little gives body: 700 at 23.9 is too small, and 499 at 30 is too light.
TEST(TextRole, InferredFromSizeAndWeight) {
    EXPECT_EQ(inferredTextRole(500, 24), heading);
    EXPECT_EQ(inferredTextRole(700, 23.9), body);
    EXPECT_EQ(inferredTextRole(499, 30), body);
}

TEST(FontCatalog, NearestFacesAndOfferedOptions) {
    const FontOption& rajdhani = *FontCatalog::option("rajdhani");
    // A weight halfway between two faces takes the heavier one, so 550 gives SemiBold and 650
    // gives Bold. Weights beyond the ends take the nearest end: 400 gives Medium and 900 gives
    // Bold.
    const std::pair<int, const char*> rajdhaniFaces[] = {
        {400, "Rajdhani-Medium"}, {550, "Rajdhani-SemiBold"}, {650, "Rajdhani-Bold"}, {900, "Rajdhani-Bold"}};
    for (const auto& [weight, face] : rajdhaniFaces) EXPECT_EQ(rajdhani.face(weight), face) << weight;
    EXPECT_EQ(FontCatalog::option("almarai")->face(550), "Almarai-Bold");
    EXPECT_EQ(FontCatalog::option("almarai")->face(350), "Almarai-Regular");
    // The system font has no face name to give, so callers must handle an empty result.
    EXPECT_EQ(FontCatalog::option("system")->face(400), std::nullopt);
    EXPECT_TRUE(FontCatalog::option("system")->isSystem());
    for (const int weight : {100, 800, 900}) EXPECT_EQ(FontCatalog::stencil().face(weight), "VigilaStencil-Regular");

    EXPECT_EQ(ids(FontCatalog::options(number, arabic)),
              (std::vector<std::string>{"system", "saira-stencil", "black-ops", "rajdhani", "russo-one", "almarai",
                                        "vigila-stencil"}));
    EXPECT_EQ(ids(FontCatalog::options(body, chinese)), std::vector<std::string>{"system"});
    EXPECT_EQ(ids(FontCatalog::options(heading, chinese)),
              (std::vector<std::string>{"system", "vigila-stencil", "zcool-qingke"}));
    EXPECT_EQ(FontCatalog::all().size(), 9u);
    // Ids match by exact case, and an unknown id gives a null pointer.
    EXPECT_EQ(FontCatalog::option("Rajdhani"), nullptr);
}

// Each row holds one script's expected font ids. The standard style has a single column because
// its font is the same for every role, while shield differs by role.
TEST(TypographySettings, FixedStylesPerScriptAndRole) {
    struct Row {
        ScriptGroup script;
        const char* standard;
        const char* shieldHeading;
        const char* shieldBody;
        const char* shieldNumber;
    };
    const Row table[] = {
        {latin, "system", "vigila-stencil", "system", "vigila-stencil"},
        {cyrillic, "system", "russo-one", "system", "vigila-stencil"},
        {arabic, "almarai", "vigila-stencil", "almarai", "vigila-stencil"},
        {chinese, "system", "system", "system", "vigila-stencil"},
    };
    const TypographySettings standard;
    const TypographySettings shield{Style::shield, {}};
    for (const auto& row : table) {
        for (const auto role : allCases<TextRole>()) EXPECT_EQ(standard.font(role, row.script).id, row.standard);
        EXPECT_EQ(shield.font(heading, row.script).id, row.shieldHeading) << rawValue(row.script);
        EXPECT_EQ(shield.font(body, row.script).id, row.shieldBody) << rawValue(row.script);
        EXPECT_EQ(shield.font(number, row.script).id, row.shieldNumber) << rawValue(row.script);
    }
}

// Storing a choice never checks it; the check comes when the font is looked up. So "zcool-qingke"
// stays under "latin.heading" although Latin headings resolve to "system". Fitting depends on role
// as well as script: "changa" is refused for Arabic body text, which falls back to "almarai", but
// accepted for Arabic headings.
TEST(TypographySettings, CustomChoicesThatDoNotFitFallBackToTheScriptsDefault) {
    TypographySettings settings{Style::custom, {}};
    settings.setCustom("zcool-qingke", heading, latin);
    settings.setCustom("changa", body, arabic);
    settings.setCustom("russo-one", number, arabic);
    settings.setCustom("no-such-font", heading, cyrillic);
    settings.setCustom("changa", heading, arabic);
    EXPECT_EQ(settings.custom.at("latin.heading"), "zcool-qingke");
    EXPECT_EQ(settings.font(heading, latin).id, "system");
    EXPECT_EQ(settings.font(body, arabic).id, "almarai");
    EXPECT_EQ(settings.font(number, arabic).id, "russo-one");
    EXPECT_EQ(settings.font(heading, cyrillic).id, "system");
    EXPECT_EQ(settings.font(heading, arabic).id, "changa");
    EXPECT_EQ(settings.font(body, latin).id, "system");

    TypographySettings standard;
    // Storing a choice does not switch the style, and outside the custom style the choice has no
    // effect on the font.
    standard.setCustom("rajdhani", heading, latin);
    EXPECT_EQ(standard.style, Style::standard);
    EXPECT_EQ(standard.font(heading, latin).id, "system");
}

// Four scripts times three roles give twelve entries. The old map is replaced, not merged: "stale"
// disappears, and "latin.body" changes from "rajdhani" to "system", which is what shield was
// showing.
TEST(TypographySettings, MakeCustomStartsFromWhatTheStyleShows) {
    TypographySettings settings{Style::shield, {{"latin.body", "rajdhani"}, {"stale", "x"}}};
    // The copy is needed because makeCustom changes the settings in place, and the loop compares
    // against the fonts shown before.
    const TypographySettings before = settings;
    settings.makeCustom();
    EXPECT_EQ(settings.style, Style::custom);
    ASSERT_EQ(settings.custom.size(), 12u);
    for (const auto script : allCases<ScriptGroup>()) {
        for (const auto role : allCases<TextRole>()) {
            EXPECT_EQ(settings.custom.at(TypographySettings::customKey(script, role)), before.font(role, script).id);
            // The stored id must also resolve to the same font under the custom style, so
            // switching alters nothing on screen.
            EXPECT_EQ(settings.font(role, script), before.font(role, script));
        }
    }
    const TypographySettings custom = settings;
    // Called only to show that resolving faces leaves the settings as they were.
    settings.resolvedFaces();
    EXPECT_EQ(settings, custom);
}

TEST(TypographySettings, JSONReadsFieldByField) {
    const auto decode = [](std::string_view json) { return JSON::decode<TypographySettings>(JSON::bytesOf(json)); };
    const TypographySettings chosen{Style::custom, {{"latin.heading", "rajdhani"}}};
    // Compares the exact text, so the order of the keys is part of the check.
    EXPECT_EQ(JSON::textOf(JSON::encode(chosen)), R"({"style":"custom","custom":{"latin.heading":"rajdhani"}})");
    EXPECT_EQ(decode(JSON::textOf(JSON::encode(chosen))), chosen);

    struct Case {
        const char* json;
        std::optional<TypographySettings> settings;
    };
    // Each field falls back alone. An unknown, null or absent style becomes standard while a good
    // custom map survives, and a map that is a list or holds a number becomes empty while the
    // style survives. Only text that is not an object, or not complete JSON, gives nothing at all.
    const Case cases[] = {
        {R"({"style":"shield","custom":{}})", TypographySettings{Style::shield, {}}},
        {R"({"style":"shield"})", TypographySettings{Style::shield, {}}},
        {R"({"style":"fancy","custom":{"arabic.body":"almarai"}})",
         TypographySettings{Style::standard, {{"arabic.body", "almarai"}}}},
        {R"({"custom":{"arabic.body":"almarai"}})", TypographySettings{Style::standard, {{"arabic.body", "almarai"}}}},
        {R"({"style":"custom","custom":["latin.heading"]})", TypographySettings{Style::custom, {}}},
        {R"({"style":"custom","custom":{"latin.heading":7}})", TypographySettings{Style::custom, {}}},
        {R"({"style":null,"custom":null})", TypographySettings{}},
        {R"({})", TypographySettings{}},
        {R"("shield")", std::nullopt},
        {R"({"style":"shield")", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.json), c.settings) << c.json;
}

}  // namespace
}  // namespace tolva
