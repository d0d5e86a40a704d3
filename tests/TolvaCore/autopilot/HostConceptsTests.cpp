/*
 * Covers how a host name is reduced to concepts such as ads or telemetry. The name is split into
 * lower-cased runs of letters, and each run is looked up as a whole word in keyword sets that
 * share no word. Addresses are recognised first and yield nothing. The resulting set lists its
 * members by raw name, which gives dependent key lists a stable order.
 */
#include <gtest/gtest.h>

#include <set>

#include "autopilot/HostConcepts.h"
#include "json/JSON.h"

namespace tolva {
namespace {

using enum HostConcept;

TEST(HostConcepts, TokensAreTheLowerCasedRunsOfLetters) {
    // Digits and punctuation both end a token, so s3-metrics gives s and metrics. Repeated words
    // are kept, letters outside ASCII are lower-cased too, and an address gives no tokens even
    // with brackets, spaces or a zone.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"pagead2.adserver.example", {"pagead", "adserver", "example"}},
        {"crash-reports.example.com", {"crash", "reports", "example", "com"}},
        {"s3-metrics.example", {"s", "metrics", "example"}},
        {"Telemetry.Example.COM", {"telemetry", "example", "com"}},
        {"logs.logs_x", {"logs", "logs", "x"}},
        {"Über-LOGS.münchen.de", {"über", "logs", "münchen", "de"}},
        {"10.0.0.1", {}},
        {"[2001:db8::1]", {}},
        {" fe80::1%eth0 ", {}},
        {"", {}},
    };
    for (const auto& [host, tokens] : cases) EXPECT_EQ(HostConcepts::tokens(host), tokens) << host;
}

TEST(HostConcepts, ConceptsMatchWholeTokensOnly) {
    // A digit ends the word, so adserver2 matches, while myadserver is one longer word and does
    // not; likewise blog does not count as log. Several words can add concepts: crash-analytics
    // gives two.
    const std::pair<const char*, HostConceptSet> cases[] = {
        {"Telemetry.Example.COM", {telemetry}},
        {"adserver2.example", {ads}},
        {"myadserver.example", {}},
        {"blog.example", {}},
        {"logs.example", {telemetry}},
        {"crash-analytics.example", {crashReports, tracking}},
        {"push.apns.example", {push}},
        {"login.update.example", {signIn, updates}},
        {"googlesyndicationx.example", {}},  // one letter more than the longest keyword
        {"averyveryverylongwordindeed.ads.example", {ads}},
        {"métrica.logs.example", {telemetry}},  // a name that is not ASCII
        {"[2001:db8::1]", {}},
        {"10.0.0.1", {}},
        {"fe80::1%logs", {}},  // an address whose zone reads as a word
        {"", {}},
    };
    for (const auto& [host, concepts] : cases) EXPECT_EQ(HostConcepts::concepts(host), concepts) << host;
}

TEST(HostConcepts, KeywordSetsAreDisjointLetterOnlyAndOfTheirSizes) {
    const std::pair<HostConcept, std::size_t> sizes[] = {
        {telemetry, 21}, {ads, 24},    {tracking, 17}, {crashReports, 9},
        {signIn, 9},     {updates, 7}, {licensing, 5}, {push, 2},
    };
    // Holds views across passes of the loop, so the keyword text has to outlive words.
    std::set<std::string_view> seen;
    for (const auto& [hostConcept, size] : sizes) {
        const auto words = HostConcepts::keywords(hostConcept);
        EXPECT_EQ(words.size(), size) << rawValue(hostConcept);
        for (const auto word : words) {
            EXPECT_TRUE(seen.insert(word).second) << word;
            // A keyword with a digit or hyphen would be split into tokens and fail here. The check
            // also needs example not to be a keyword.
            EXPECT_EQ(HostConcepts::concepts(std::string(word) + ".example"), HostConceptSet{hostConcept}) << word;
        }
    }
}

TEST(HostConcepts, SetsListInRawNameOrderAndConceptsCodeAsTheirNames) {
    EXPECT_EQ((HostConceptSet{updates, ads, telemetry}.sorted()), (std::vector{ads, telemetry, updates}));
    EXPECT_EQ(HostConceptSet{}.size(), 0);
    EXPECT_TRUE(isPrivacy(crashReports));
    EXPECT_FALSE(isPrivacy(signIn));
    EXPECT_EQ(JSON::decode<HostConcept>(JSON::bytesOf("\"signIn\"")), signIn);
    EXPECT_EQ(JSON::decode<HostConcept>(JSON::bytesOf("\"SignIn\"")), std::nullopt);
}

}  // namespace
}  // namespace tolva
