/*
 * Pins the text and JSON forms of decision records and preferences. The record tests start from
 * plainFlow, turn it into a record with recordOf, and compare the result with a written-out string
 * or with what decoding gives back. Id and date are constants shared by the tests, so whole JSON
 * texts can be compared exactly.
 */
#include <gtest/gtest.h>

#include "autopilot/FlowFeatures.h"
#include "memory/DecisionRecord.h"
#include "memory/Preference.h"

namespace tolva {
namespace {

const UUID recordID = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
// The half second is exact in binary, so the date prints as 800000000.5 and is equal again after a
// JSON round trip.
const Date noon = Date::fromReferenceInterval(800'000'000.5);

// Host, brand, country and network stay unset, and hour 3 makes the text end in "night". Setting
// another field here changes the strings expected below.
FlowFeatures plainFlow() {
    FlowFeatures f;
    f.appKey = "system:curl";
    f.isSigned = true;
    f.port = 8080;
    f.hour = 3;
    return f;
}

DecisionRecord recordOf(const FlowFeatures& features, bool blocked = true) {
    return DecisionRecord::make(features, "curl", blocked, DecisionRecord::Source::prompt, noon, 1, recordID);
}

TEST(DecisionRecord, MadeFromFeaturesWithTheHostNormalised) {
    FlowFeatures f = plainFlow();
    f.host = "Tracking.ADS.Login.Example.COM..";
    f.brand = "Example";
    f.country = "FR";
    f.network = NetworkContext::makeID("Home", std::nullopt, WiFiSecurityLevel::strong);
    const DecisionRecord record = recordOf(f);
    EXPECT_EQ(record.host, "tracking.ads.login.example.com");
    EXPECT_EQ(record.domain, "example.com");
    // The order is not that of the host's labels, where tracking comes first. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(record.concepts, (std::vector{HostConcept::ads, HostConcept::signIn, HostConcept::tracking}));
    EXPECT_EQ(record.network, f.network.id);
    EXPECT_EQ(record.text(),
              "app curl (system:curl) · host tracking ads login example com · domain example.com · company Example · "
              "category unknown · purpose ads signIn tracking · country FR · port 8080 · night");

    const DecisionRecord bare = recordOf(plainFlow());
    // An absent part drops out of the text together with its label; category stays, as "unknown".
    EXPECT_FALSE(bare.host || bare.domain || bare.network);
    EXPECT_TRUE(bare.concepts.empty());
    EXPECT_EQ(bare.text(), "app curl (system:curl) · category unknown · port 8080 · night");

    // f still has its brand. An address has no domain and gives no words, so "host" is followed by
    // two spaces before the separator.
    f.host = "192.0.2.7";
    const DecisionRecord literal = recordOf(f);
    EXPECT_EQ(literal.host, "192.0.2.7");
    EXPECT_FALSE(literal.domain);
    EXPECT_TRUE(literal.text().starts_with("app curl (system:curl) · host  · company Example"));
}

TEST(DecisionRecord, TextSaysNightBelowHourSixAndNothingOfTheDecision) {
    // -1 counts as night, so the text tests for an hour below 6 and checks no range.
    const std::pair<std::int64_t, const char*> hours[] = {{5, "night"}, {6, "day"}, {23, "day"}, {-1, "night"}};
    for (const auto& [hour, word] : hours) {
        FlowFeatures f = plainFlow();
        f.hour = hour;
        EXPECT_TRUE(recordOf(f).text().ends_with(std::string("· ") + word)) << hour;
    }
    // Verdict, source and weight all differ from the record it is compared with, yet the text is
    // the same.
    DecisionRecord undo = recordOf(plainFlow(), false);
    undo.source = DecisionRecord::Source::undo;
    undo.weight = 3;
    EXPECT_EQ(undo.text(), recordOf(plainFlow(), true).text());
}

TEST(DecisionRecord, JSONLeavesOutAbsentOptionalsAndFailsWholeOnAnyBadField) {
    const DecisionRecord bare = recordOf(plainFlow());
    const std::string json = JSON::textOf(JSON::encode(bare));
    EXPECT_EQ(json, R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":800000000.5,"appKey":"system:curl",)"
                    R"("appName":"curl","category":"unknown","concepts":[],"port":8080,"hour":3,"isSigned":true,)"
                    R"("blocked":true,"source":"prompt","weight":1})");
    // Cuts the closing brace, then adds null keys and a new brace: a null has to read like a
    // missing key.
    const std::string withNulls = json.substr(0, json.size() - 1) + R"(,"host":null,"brand":null,"network":null})";
    EXPECT_EQ(JSON::decode<DecisionRecord>(JSON::bytesOf(withNulls)), bare);

    FlowFeatures full = plainFlow();
    full.host = "metrics.example.com";
    full.brand = "Example";
    full.network = NetworkContext::makeID("Home", std::nullopt, WiFiSecurityLevel::open);
    const DecisionRecord record = recordOf(full);
    EXPECT_EQ(JSON::decode<DecisionRecord>(JSON::encode(record)), record);

    // The searched text must occur in json: otherwise find gives npos and replace throws
    // std::out_of_range, so a changed JSON layout cannot pass unnoticed.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string changed = json;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    // Each row spoils one field of a text that otherwise decodes, and that is enough to lose the
    // whole record. 70000 is above the highest port, 65535.
    for (const auto& bad : {
             replaced(R"("source":"prompt")", R"("source":"assistant")"),
             replaced(R"("concepts":[])", R"("concepts":["ads","Ads"])"),
             replaced(R"("category":"unknown")", R"("category":"video")"),
             replaced(R"("port":8080)", R"("port":70000)"),
             replaced(R"("weight":1)", R"("weight":"1")"),
             replaced(R"("appName":"curl",)", ""),
             replaced(R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F")", R"("id":"E621E1F8")"),
         }) {
        EXPECT_FALSE(JSON::decode<DecisionRecord>(JSON::bytesOf(bad))) << bad;
    }
}

TEST(Preference, JSONCarriesEveryFieldAndRuleOrderMatters) {
    const UUID a = *UUID::parse("00000000-0000-4000-8000-000000000001");
    const UUID b = *UUID::parse("00000000-0000-4000-8000-000000000002");
    const Preference empty{recordID, "block ads everywhere", "Blocked 0 hosts", {}, noon};
    EXPECT_EQ(JSON::textOf(JSON::encode(empty)),
              R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"block ads everywhere",)"
              R"("summary":"Blocked 0 hosts","ruleIDs":[],"createdAt":800000000.5})");
    EXPECT_EQ(JSON::decode<Preference>(JSON::encode(empty)), empty);

    const Preference two{recordID, "block ads", "Blocked 2 hosts", {a, b}, noon};
    EXPECT_EQ(JSON::decode<Preference>(JSON::encode(two)), two);
    // Equality compares the ids in sequence, so swapping a and b gives a different preference.
    EXPECT_NE(two, (Preference{recordID, "block ads", "Blocked 2 hosts", {b, a}, noon}));
    for (const char* bad : {
             R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"t","ruleIDs":[],"createdAt":1})",
             R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"t","summary":"s","ruleIDs":["x"],"createdAt":1})",
             R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"t","summary":"s","ruleIDs":[],"createdAt":"1"})",
         }) {
        EXPECT_FALSE(JSON::decode<Preference>(JSON::bytesOf(bad))) << bad;
    }
}

}  // namespace
}  // namespace tolva
