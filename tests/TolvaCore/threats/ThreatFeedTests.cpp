/*
 * Checks the fixed data behind threat lookups: the exact strings of categories and feed formats,
 * and the catalogue of feeds. Other tests pick feeds by id and build indexes from them, so ids,
 * order and formats must hold still.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/URL.h"
#include "threats/ThreatFeed.h"

namespace tolva {
namespace {

// Raw values match case and spelling exactly, while titles are separate wording for people.
TEST(ThreatCategory, RawValuesAreExactAndTitlesAreTheEnglishKeys) {
    EXPECT_EQ(fromRawValue<ThreatCategory>("spamNetwork"), ThreatCategory::spamNetwork);
    EXPECT_FALSE(fromRawValue<ThreatCategory>("SpamNetwork"));
    EXPECT_FALSE(fromRawValue<ThreatCategory>("spam network"));
    EXPECT_FALSE(fromRawValue<ThreatFeed::Format>("cidr"));
    EXPECT_EQ(fromRawValue<ThreatFeed::Format>("cidrSemicolon"), ThreatFeed::Format::cidrSemicolon);
    EXPECT_EQ(title(ThreatCategory::spamNetwork), "Hijacked / spam network");
    EXPECT_EQ(title(ThreatCategory::botnet), "Botnet control server");
}

TEST(ThreatFeed, CatalogueHoldsSixUniqueHTTPSFeedsInIndexingOrder) {
    std::vector<std::string> ids;
    for (const auto& feed : ThreatFeed::builtIn()) ids.push_back(feed.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"urlhaus", "threatfox", "feodo", "spamhaus-drop", "phishing-army",
                                             "openphish"}));

    // Works on a copy, because the proxy and Tor lists are not part of the built-in six but must
    // share the same id space.
    std::vector<ThreatFeed> all = ThreatFeed::builtIn();
    all.push_back(ThreatFeed::openProxies());
    all.push_back(ThreatFeed::torExits());
    // A set drops repeats, so its size equals the list's only if no two of the eight ids are the
    // same.
    std::set<std::string> uniqueIDs;
    for (const auto& feed : all) {
        uniqueIDs.insert(feed.id);
        for (const auto& address : {feed.url, feed.infoURL}) {
            const auto url = URL::parse(address);
            ASSERT_TRUE(url) << address;
            EXPECT_EQ(url->scheme(), "https") << address;
        }
    }
    EXPECT_EQ(uniqueIDs.size(), all.size());

    const auto& drop = ThreatFeed::builtIn()[3];
    EXPECT_EQ(drop.format, ThreatFeed::Format::cidrSemicolon);
    EXPECT_EQ(drop.category, ThreatCategory::spamNetwork);
    EXPECT_EQ(URL::parse(drop.url)->path(), "/drop/drop.txt");
    // Positions 0 and 2 are urlhaus and feodo, which must name the same provider.
    EXPECT_EQ(ThreatFeed::builtIn()[0].provider, ThreatFeed::builtIn()[2].provider);
    EXPECT_EQ(URL::parse(ThreatFeed::openProxies().infoURL)->query(), "ipset=firehol_proxies");
}

}  // namespace
}  // namespace tolva
