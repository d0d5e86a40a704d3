/*
 * Checks how inspection settings and notes turn into JSON and back, which host name a note offers,
 * and how a digest gathers many notes into bounded lists. The JSON tests compare exact text, so
 * the order of the keys and the leaving out of unset texts are part of what they hold fixed. The
 * digest test adds its notes one after another to a single digest, so its expectations depend on
 * the order of the adds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "flow/InspectionNote.h"
#include "inspection/InspectionDigest.h"
#include "inspection/InspectionSettings.h"

namespace tolva {
namespace {

// An empty optional means the text was refused, so one comparison covers both a failed decode and
// a wrong flag.
std::optional<InspectionSettings> settingsFrom(const char* json) {
    return JSON::decode<InspectionSettings>(JSON::bytesOf(json));
}

TEST(InspectionSettings, MissingOrNullFlagsReadAsOnAndOtherTypesFail) {
    EXPECT_EQ(settingsFrom("{}"), (InspectionSettings{true, true, true}));
    EXPECT_EQ(settingsFrom(R"({"dnsTunneling":false})"), (InspectionSettings{true, true, false}));
    EXPECT_EQ(settingsFrom(R"({"tlsHandshake":null,"plaintextDLP":false})"), (InspectionSettings{true, false, true}));
    EXPECT_FALSE(settingsFrom(R"({"tlsHandshake":"false"})"));
    EXPECT_FALSE(settingsFrom(R"({"plaintextDLP":0})"));
    EXPECT_EQ(JSON::textOf(JSON::encode(InspectionSettings{false, true, false})),
              R"({"tlsHandshake":false,"plaintextDLP":true,"dnsTunneling":false})");
}

TEST(InspectionNote, FindingsAreAlwaysWrittenAndRequired) {
    // The unset texts of a default note leave no key behind, while the empty list is still
    // written.
    EXPECT_EQ(JSON::textOf(JSON::encode(InspectionNote{})), R"({"findings":[]})");
    EXPECT_TRUE(InspectionNote{}.isEmpty());

    const InspectionNote full{
        "a.example",     "h2", "t13d", "POST", "b.example", "/x", "curl/8", "c.example", {"apiKey", "email"},
        "Sensitive data"};
    const std::string fullJSON =
        R"({"sni":"a.example","alpn":"h2","tlsFingerprint":"t13d","httpMethod":"POST","httpHost":"b.example",)"
        R"("httpPath":"/x","userAgent":"curl/8","dnsQuery":"c.example","findings":["apiKey","email"],)"
        R"("blockedReason":"Sensitive data"})";
    EXPECT_EQ(JSON::textOf(JSON::encode(full)), fullJSON);
    EXPECT_EQ(JSON::decode<InspectionNote>(JSON::bytesOf(fullJSON)), full);
    EXPECT_FALSE(full.isEmpty());

    auto withoutFindings = JSON::Value::parse(fullJSON);
    withoutFindings.erase("findings");
    EXPECT_FALSE(JSON::decode<InspectionNote>(JSON::bytesOf(withoutFindings.dump())));
    EXPECT_EQ(JSON::decode<InspectionNote>(JSON::bytesOf(R"({"sni":null,"findings":[]})")), InspectionNote{});
}

TEST(InspectionNote, HostNameIsADottedServerNameForADestinationWithoutOne) {
    struct Case {
        std::optional<std::string> sni;
        std::optional<std::string> existing;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"api.example.com", std::nullopt, "api.example.com"},
        {"api.example.com", "known.example", std::nullopt},
        {"93.184.216.34", std::nullopt, std::nullopt},
        {"2001:db8::1", std::nullopt, std::nullopt},
        {"localhost", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // The IPv4 case has dots and still gives nothing, so a dot alone does not make a host name.
    for (const auto& [sni, existing, expected] : cases) {
        InspectionNote note;
        note.sni = sni;
        EXPECT_EQ(note.hostName(existing), expected) << sni.value_or("(none)");
    }
}

TEST(InspectionDigest, KeepsTheFirstTwentyDistinctNonEmptyValuesInOrder) {
    InspectionDigest digest;
    EXPECT_TRUE(digest.isEmpty());
    // Rounds 0 to 19 fill the fingerprint list, and fp20 to fp24 find it full. Each round also
    // offers an empty finding and the same "email", which together leave one entry.
    for (int i = 0; i < 25; ++i) {
        InspectionNote note;
        note.tlsFingerprint = "fp" + std::to_string(i);
        note.sni = "s" + std::to_string(i) + ".example";
        note.findings = {"", "email"};
        digest.add(note);
    }
    // The fingerprint list is full by now, yet the user agent and the reason still get in, so the
    // limit counts for each list by itself. The empty ALPN text must leave the protocols empty.
    InspectionNote repeat;
    repeat.tlsFingerprint = "fp0";
    repeat.alpn = "";
    repeat.userAgent = "ua";
    repeat.blockedReason = "r";
    digest.add(repeat);

    ASSERT_EQ(digest.fingerprints.size(), InspectionDigest::maxEntries);
    EXPECT_EQ(digest.fingerprints.front(), "fp0");
    EXPECT_EQ(digest.fingerprints.back(), "fp19");
    EXPECT_EQ(digest.sni, "s0.example");  // the first server name stays
    EXPECT_EQ(digest.findings, std::vector<std::string>{"email"});
    EXPECT_TRUE(digest.protocols.empty());
    EXPECT_EQ(digest.userAgents, std::vector<std::string>{"ua"});
    EXPECT_EQ(digest.blockedReasons, std::vector<std::string>{"r"});
    EXPECT_FALSE(digest.isEmpty());
}

}  // namespace
}  // namespace tolva
