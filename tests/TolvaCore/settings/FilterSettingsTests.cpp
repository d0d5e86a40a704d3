/*
 * Checks how filter settings are read from JSON, written back, compared and viewed as a mode.
 * Decoding treats keys in two ways: some fall back to their default when the value is unusable,
 * while others make the whole record fail, and each way has its own table. Encoding is compared as
 * exact text for the defaults and as a round trip for a filled record. The mode has no key in the
 * encoded text: setMode and mode() translate it to and from promptsEnabled and defaultAllow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "settings/FilterSettings.h"

namespace tolva {
namespace {

// Empty when the record as a whole is refused, which differs from a record that decodes to the
// defaults.
std::optional<FilterSettings> settingsFrom(const std::string& json) {
    return JSON::decode<FilterSettings>(JSON::bytesOf(json));
}

// Expected values start from the defaults, so a case also proves that the keys it does not mention
// were left alone.
FilterSettings withDefaults(auto change) {
    FilterSettings settings;
    change(settings);
    return settings;
}

TEST(FilterSettings, DecodesMissingNullAndUnreadableValuesTolerantly) {
    struct Case {
        const char* json;
        FilterSettings expected;
    };
    // The forgiving keys differ in how much they give up. An unknown shield name is dropped alone,
    // so "casino" goes and its neighbours stay, but a 3 in the list discards all of it. One bad
    // entry in agentBaselines likewise discards the whole map, the valid list for claude included.
    // A partial inspection object changes just the members it names, and unknown keys are ignored.
    const Case cases[] = {
        {"{}", FilterSettings{}},
        {R"({"defaultAllow":null,"promptDeadline":null,"activeProfile":null,"inspection":null})", FilterSettings{}},
        {R"({"shields":["nsfw","casino","gaming"]})", withDefaults([](auto& s) {
             s.shields = {Shield::nsfw, Shield::gaming};
         })},
        {R"({"shields":"nsfw"})", FilterSettings{}},
        {R"({"shields":["nsfw",3]})", FilterSettings{}},
        {R"({"securityLevel":"fortress"})", FilterSettings{}},
        {R"({"securityLevel":7})", FilterSettings{}},
        {R"({"securityLevel":"paranoid"})", withDefaults([](auto& s) { s.securityLevel = SecurityLevel::paranoid; })},
        {R"({"agentBaselines":{"claude":[1,2]}})", FilterSettings{}},
        {R"({"agentBaselines":{"claude":["github.com"],"cursor":"x"}})", FilterSettings{}},
        {R"({"agentBaselines":["claude"]})", FilterSettings{}},
        {R"({"agentBaselines":{"claude":["github.com","pypi.org"]}})", withDefaults([](auto& s) {
             s.agentBaselines = {{"claude", {"github.com", "pypi.org"}}};
         })},
        {R"({"inspection":{"dnsTunneling":false},"promptDeadline":12.5,"activeProfile":"Work"})",
         withDefaults([](auto& s) {
             s.inspection.dnsTunneling = false;
             s.promptDeadline = 12.5;
             s.activeProfile = "Work";
         })},
        {R"({"ipBlocklist":["10.0.0.0/8"],"threatDomains":["evil.example"],"threatIPs":[],"unknownKey":1})",
         withDefaults([](auto& s) {
             s.ipBlocklist = {"10.0.0.0/8"};
             s.threatDomains = {"evil.example"};
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(settingsFrom(c.json), c.expected);
    }
}

TEST(FilterSettings, WrongTypesOfStrictKeysFailTheWholeRecord) {
    // There is no conversion between types: 1 is not taken for true, nor "60" for a number. A null
    // would be accepted for the keys that the table above tries with it, so a wrong type is worse
    // than no value.
    for (const char* json : {
             R"({"killSwitch":"true"})",
             R"({"defaultAllow":1})",
             R"({"promptDeadline":"60"})",
             R"({"activeProfile":5})",
             R"({"enforcing":[]})",
             R"({"safariOnly":"no"})",
             R"({"inspection":true})",
             R"({"ipBlocklist":"10.0.0.1"})",
             R"({"threatDomains":[1]})",
             R"({"threatIPs":{}})",
             R"([])",
         }) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(settingsFrom(json));
    }
}

TEST(FilterSettings, EncodesEveryKeyInOrderAndRoundTrips) {
    const std::string defaults =
        R"({"defaultAllow":true,"allowPlatformBinaries":true,"promptDeadline":60,"promptsEnabled":true,)"
        R"("inspection":{"tlsHandshake":true,"plaintextDLP":true,"dnsTunneling":true},"securityLevel":"home",)"
        R"("enforcing":true,"killSwitch":false,"ipBlocklist":[],"threatDomains":[],"threatIPs":[],"shields":[],)"
        R"("safariOnly":false,"agentBaselines":{}})";
    // Comparing text fixes the key order and the number form, 60 without a fraction. activeProfile
    // is absent here because an unset profile is left out and not written as null.
    EXPECT_EQ(JSON::textOf(JSON::encode(FilterSettings{})), defaults);

    FilterSettings full;
    full.defaultAllow = false;
    full.promptDeadline = 7.25;
    full.activeProfile = "Work";
    full.securityLevel = SecurityLevel::underAttack;
    full.killSwitch = true;
    full.ipBlocklist = {"203.0.113.9", "10.0.0.0/8"};
    // Deliberately not in alphabetical order, so the check on the JSON below would notice a sorted
    // list.
    full.shields = {Shield::socialMedia, Shield::nsfw};
    full.safariOnly = true;
    // The agent with an empty list must survive the round trip as an entry and not vanish.
    full.agentBaselines = {{"claude", {"github.com"}}, {"cursor", {}}};
    const auto json = JSON::Value::parse(JSON::textOf(JSON::encode(full)));
    EXPECT_EQ(json["activeProfile"], "Work");
    EXPECT_EQ(json["shields"], JSON::Value::parse(R"(["socialMedia","nsfw"])"));
    // The 14 keys of the default text plus activeProfile, which is now set.
    EXPECT_EQ(json.size(), 15u);
    EXPECT_EQ(settingsFrom(json.dump()), full);
}

TEST(FilterSettings, EqualityComparesTheDeadlineNumerically) {
    FilterSettings a, b;
    b.promptDeadline = 60.0;
    EXPECT_EQ(a, b);
    // NaN is unequal to itself, so two records that both hold it differ, and such a record does
    // not even equal its own copy.
    a.promptDeadline = b.promptDeadline = std::nan("");
    EXPECT_NE(a, b);
    // Starts again from the defaults to get rid of the NaN, which would make the comparisons below
    // fail whatever the baselines hold.
    b = FilterSettings{};
    b.agentBaselines = {{"claude", {"a.com", "b.com"}}};
    a = b;
    EXPECT_EQ(a, b);
    // The same hosts in another order make the records unequal.
    a.agentBaselines["claude"] = {"b.com", "a.com"};
    EXPECT_NE(a, b);
}

TEST(FilterSettings, ModeIsAViewOfPromptsAndTheDefaultAction) {
    FilterSettings settings;
    // Set against its default first, so that alert is seen to leave the default action untouched
    // instead of resetting it to true.
    settings.defaultAllow = false;
    settings.setMode(FilterSettings::Mode::alert);
    EXPECT_FALSE(settings.defaultAllow);
    EXPECT_EQ(settings.mode(), FilterSettings::Mode::alert);

    // The silent modes write both fields: prompts go off, and the default action, false until now,
    // follows the mode.
    settings.setMode(FilterSettings::Mode::silentAllow);
    EXPECT_EQ(settings.mode(), FilterSettings::Mode::silentAllow);
    EXPECT_TRUE(settings.defaultAllow);
    EXPECT_FALSE(settings.promptsEnabled);

    settings.setMode(FilterSettings::Mode::silentDeny);
    EXPECT_EQ(settings.mode(), FilterSettings::Mode::silentDeny);
    EXPECT_FALSE(settings.defaultAllow);
    EXPECT_EQ(rawValue(FilterSettings::Mode::silentAllow), "silentAllow");
}

}  // namespace
}  // namespace tolva
