/*
 * Pins how the settings record is read from and written to JSON. Short JSON texts are decoded and
 * compared with whole AppSettings values that small helpers build from the defaults, so a key that
 * is lost, altered or wrongly filled in shows up as an inequality. The other direction checks the
 * exact text written for the defaults, then sends a filled record through both steps and expects
 * it back equal. Equality itself is tested last, since the other checks rest on it.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "rules/AppSettings.h"
#include "support/CaseName.h"

namespace sentora {
namespace {

// Gives an empty optional when the text does not decode, which the table tells apart from a record
// made of defaults.
std::optional<AppSettings> decode(std::string_view text) {
    return tolva::JSON::decode<AppSettings>(tolva::JSON::bytesOf(text));
}

// Starts from the defaults, so comparing with it also proves that the keys absent from the JSON
// kept their default values.
AppSettings withFirewallOff() {
    AppSettings settings;
    settings.firewallEnabled = false;
    return settings;
}

AppSettings withPlaceWithoutLevel() {
    AppSettings settings;
    settings.profiles = {{.name = "Office", .ssids = {"corp"}, .securityLevel = std::nullopt}};
    return settings;
}

// The name labels the case in the test output through caseName.
struct DecodeCase {
    const char* name;
    const char* json;
    std::optional<AppSettings> expected;  // none: the record does not decode
};

class AppSettingsDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(AppSettingsDecoding, EachKeyFallsBackAloneWhileAMalformedValueFailsTheRecord) {
    EXPECT_EQ(decode(GetParam().json), GetParam().expected);
}

// Null is treated differently by depth. At the top level a null key reads as missing and takes its
// default, but inside a place the networks are required, so a missing or null "ssids" fails the
// whole record. A null "securityLevel" is accepted and means that the place has no level. A value
// of the wrong type or an unknown level name is an error and does not fall back.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppSettingsDecoding,
    testing::Values(
        DecodeCase{"emptyObject", "{}", AppSettings{}},
        DecodeCase{"onlyTheFirewallSwitch", R"({"firewallEnabled": false})", withFirewallOff()},
        DecodeCase{"nullReadsAsMissing", R"({"autopilot": null, "profiles": null, "home": null})", AppSettings{}},
        DecodeCase{"unknownKeysIgnored", R"({"mascotMood": "sunny", "firewallEnabled": false})", withFirewallOff()},
        DecodeCase{"textForASwitch", R"({"autopilot": "yes"})", std::nullopt},
        DecodeCase{"notAnObject", "[]", std::nullopt},
        DecodeCase{"placeWithoutNetworks", R"({"profiles": [{"name": "Office"}]})", std::nullopt},
        DecodeCase{"placeWithNullNetworks", R"({"profiles": [{"name": "Office", "ssids": null}]})", std::nullopt},
        DecodeCase{"placeWithUnknownMode",
                   R"({"profiles": [{"name": "Office", "ssids": [], "securityLevel": "fortress"}]})", std::nullopt},
        DecodeCase{"placeWithNullMode",
                   R"({"profiles": [{"name": "Office", "ssids": ["corp"], "securityLevel": null}]})",
                   withPlaceWithoutLevel()},
        DecodeCase{"homeWithoutCoordinate", R"({"home": {"city": "Lyon"}})", std::nullopt}),
    caseName);

std::string encoded(const AppSettings& settings) { return tolva::JSON::textOf(tolva::JSON::encode(settings)); }

TEST(AppSettings, TheDefaultsWriteEveryKey) {
    // Searching for the quoted name with its colon keeps a value that happens to equal a key name
    // from counting. It also relies on the encoder putting no space before the colon.
    const auto text = encoded(AppSettings{});
    for (const char* key :
         {"profiles", "autoSwitchProfiles", "autopilot", "aiEnabled", "threatIntelEnabled", "autoBlockThreats",
          "showRatesInMenuBar", "wifiSecurityCheckEnabled", "autoCoffeeShopOnInsecureWifi", "lanNameLookup",
          "firewallEnabled", "onboardingDone", "downloadLogos", "geoUpdates", "reverseLookups", "home",
          "flowLogEnabled", "autoRotate", "blocklist"}) {
        EXPECT_NE(text.find("\"" + std::string(key) + "\":"), std::string::npos) << key;
    }
    // Empty lists are written as [] and are not left out. The closing brace right after the
    // country shows that the default home writes no asn.
    EXPECT_NE(text.find(R"("profiles":[])"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("blocklist":[])"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("home":{"coord":{"lat":48.86,"lon":2.35},"city":"Paris","country":"FR"})"),
              std::string::npos)
        << text;
}

TEST(AppSettings, ARecordComesBackEqualAndAPlaceWithoutAModeWritesNone) {
    AppSettings settings;
    settings.profiles = {{.name = "Home", .ssids = {"house", "house-5G"}, .securityLevel = tolva::SecurityLevel::home},
                         {.name = "Café", .ssids = {}, .securityLevel = std::nullopt}};
    settings.autoSwitchProfiles = false;
    settings.autopilot = true;
    settings.aiEnabled = true;
    settings.onboardingDone = true;
    settings.home = {.coord = {.lat = -33.87, .lon = 151.21}, .city = "Sydney", .country = "AU", .asn = 1221};
    settings.flowLogEnabled = true;
    settings.blocklist = {"10.0.0.0/8"};
    EXPECT_EQ(decode(encoded(settings)), settings);
    EXPECT_EQ(encoded(settings).find("\"securityLevel\":null"), std::string::npos);
    // First and last occurrence being the same position means the key appears once. Were it absent
    // altogether, both searches would give npos and agree, but then the round trip above would
    // have lost Home's level and failed.
    EXPECT_EQ(encoded(settings).find("securityLevel"), encoded(settings).rfind("securityLevel"));  // only Home's
}

TEST(AppSettings, OrderAndLetterCaseOfPlacesAndNetworksMatter) {
    const ProfileConfig home{.name = "Home", .ssids = {"a", "b"}, .securityLevel = std::nullopt};
    const ProfileConfig work{.name = "Work", .ssids = {}, .securityLevel = tolva::SecurityLevel::agent};
    AppSettings one;
    one.profiles = {home, work};
    AppSettings other;
    other.profiles = {work, home};
    EXPECT_NE(one, other);
    EXPECT_NE(home, (ProfileConfig{.name = "Home", .ssids = {"b", "a"}, .securityLevel = std::nullopt}));
    EXPECT_NE(home, (ProfileConfig{.name = "Home", .ssids = {"A", "b"}, .securityLevel = std::nullopt}));
    // Unequal values may share a hash in general, so this holds for this pair and is no rule for
    // others.
    EXPECT_NE(std::hash<ProfileConfig>{}(home), std::hash<ProfileConfig>{}(work));
}

}  // namespace
}  // namespace sentora
