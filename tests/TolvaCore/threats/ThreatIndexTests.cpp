/*
 * Checks how feed texts become an index of names, addresses and ranges, and how a host and address
 * are matched against it. build() may run several times on one index, each run adding one feed's
 * hits; lookup() and the sorted lists then read the combined result. Most tests write their feed
 * text inline, while the format test reads fixture files through buildFromFixture().
 */
#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "threats/ThreatIndex.h"

namespace tolva {
namespace {

// Throws on an unknown id, so a typo fails the test instead of indexing nothing.
const ThreatFeed& feed(std::string_view id) {
    for (const auto& candidate : ThreatFeed::builtIn()) {
        if (candidate.id == id) return candidate;
    }
    throw std::runtime_error("no feed " + std::string(id));
}

// The id selects both the fixture file and the feed whose format and category build() uses.
std::size_t buildFromFixture(ThreatIndex& index, std::string_view id) {
    return index.build(testing::fixtureText("threats/feeds/" + std::string(id) + ".txt"), feed(id));
}

// Sorting removes any dependence on the map's own order. It compares text, so 2001:db8::c2 comes
// before 50.16.16.211.
template <class Map>
std::vector<std::string> keys(const Map& map) {
    std::vector<std::string> result;
    for (const auto& entry : map) result.push_back(entry.first);
    std::ranges::sort(result);
    return result;
}

using Texts = std::vector<std::string>;

TEST(ThreatIndex, EachFeedFormatYieldsItsEntriesAndCounts) {
    // counted is what build() returns, and repeats count too, so it can exceed the stored keys:
    // urlhaus gives 5 for three names and one address.
    struct Case {
        const char* feedID;
        std::size_t counted;
        Texts domains;
        Texts ips;
        Texts ranges;
    };
    const Case cases[] = {
        {"urlhaus",
         5,
         {"cdn.payload-drop.example", "invoice-docs.example", "update.flashplayer-free.example"},
         {"203.0.113.50"},
         {}},
        {"spamhaus-drop",
         5,
         {},
         {},
         {"198.51.100.0/24", "198.51.100.0/24", "203.0.113.9/32", "192.0.2.128/25", "2001:db8:bad::/48"}},
        {"feodo", 4, {}, {"192.0.2.44", "198.51.100.66", "2001:db8::c2", "50.16.16.211"}, {}},
        {"phishing-army",
         5,
         {"account-verify.bank-example.com", "colis-livraison.example", "mail.account-verify.bank-example.com",
          "secure-paypal-login.example.top"},
         {"198.51.100.200"},
         {}},
        {"openphish", 4, {"secure-login.example.top", "www.example-bank.test"}, {"2001:db8::5", "203.0.113.77"}, {}},
    };
    for (const auto& c : cases) {
        ThreatIndex index;
        EXPECT_EQ(buildFromFixture(index, c.feedID), c.counted) << c.feedID;
        EXPECT_EQ(keys(index.domains), c.domains) << c.feedID;
        EXPECT_EQ(keys(index.ips), c.ips) << c.feedID;
        Texts ranges;
        for (const auto& entry : index.cidrs) {
            ranges.push_back(entry.range.description());
            EXPECT_EQ(entry.hit, (ThreatIndex::Hit{c.feedID, ThreatCategory::spamNetwork}));
        }
        EXPECT_EQ(ranges, c.ranges) << c.feedID;
    }
}

TEST(ThreatIndex, RepeatsAndSecondFeedsAddHitsOnlyOnce) {
    ThreatIndex index;
    // Both lines reduce to bad.example once case and trailing dot are gone: two entries counted,
    // one hit stored.
    EXPECT_EQ(index.build("bad.example\nBAD.example.\n", feed("phishing-army")), 2u);
    EXPECT_EQ(index.domains.at("bad.example").size(), 1u);
    index.build("0.0.0.0 bad.example\n", feed("urlhaus"));
    EXPECT_EQ(index.domains.at("bad.example"),
              (ThreatIndex::Hits{{"phishing-army", ThreatCategory::phishing}, {"urlhaus", ThreatCategory::malware}}));
}

TEST(ThreatIndex, ReservedRangesAreNeverListed) {
    for (const char* text : {"10.0.0.0/8", "10.1.0.0/16", "0.0.0.0/0", "8.0.0.0/6", "172.16.5.0/24", "::/0",
                             "fe80::/64", "fd00::/8", "::1"}) {
        EXPECT_TRUE(ThreatIndex::touchesReservedRange(*CIDR::parse(text))) << text;
    }
    for (const char* text : {"11.0.0.0/8", "100.128.0.0/10", "2001:db8::/32", "::2/128"}) {
        EXPECT_FALSE(ThreatIndex::touchesReservedRange(*CIDR::parse(text))) << text;
    }
}

TEST(ThreatIndex, LookupGoesFromTheNameOutwardsThenAddressThenRanges) {
    ThreatIndex index;
    index.build("example.top\nsub.example.top\n", feed("phishing-army"));
    index.build("203.0.113.9\n", feed("feodo"));
    index.build("203.0.113.0/24 ; SBL1\n2001:db8::/32 ; SBL2\n", feed("spamhaus-drop"));

    using Match = ThreatIndex::Match;
    const ThreatIndex::Hit phishing{"phishing-army", ThreatCategory::phishing};
    const ThreatIndex::Hit botnet{"feodo", ThreatCategory::botnet};
    const ThreatIndex::Hit drop{"spamhaus-drop", ThreatCategory::spamNetwork};

    EXPECT_EQ(index.lookup("a.b.Sub.Example.TOP.", "::ffff:203.0.113.9"),
              (std::vector<Match>{{"sub.example.top", phishing},
                                  {"example.top", phishing},
                                  {"203.0.113.9", botnet},
                                  {"203.0.113.0/24", drop}}));
    // Matching runs from a name to its parents only, so a listed example.top says nothing about
    // top.
    EXPECT_TRUE(index.lookup("top", std::nullopt).empty());
    EXPECT_TRUE(index.lookup("203.0.113.9", std::nullopt).empty());  // an address as the host is no name
    EXPECT_TRUE(index.lookup(std::nullopt, "10.0.0.1").empty());
    EXPECT_EQ(index.lookup(std::nullopt, "2001:db8::1"), (std::vector<Match>{{"2001:db8::/32", drop}}));
}

// A name longer than DNS carries is never listed, but a listed parent of one is still found.
TEST(ThreatIndex, NamesBeyondTheLongestDNSNameMatchOnlyByTheirParents) {
    // 250 characters plus the 12 of the suffix make 262, over the DNS limit of 253, so build()
    // counts only the first line.
    const std::string tooLong = std::string(250, 'x') + ".bad.example";
    ThreatIndex index;
    EXPECT_EQ(index.build("bad.example\n" + tooLong + "\n", feed("phishing-army")), 1u);

    std::string sent;
    // Adds 65,536 characters of one-letter labels, and the listed parent at the far end must still
    // be found.
    for (int i = 0; i < 32 * 1024; ++i) sent += "a.";
    sent += "bad.example";
    const ThreatIndex::Hit phishing{"phishing-army", ThreatCategory::phishing};
    EXPECT_EQ(index.lookup(sent, std::nullopt), (std::vector<ThreatIndex::Match>{{"bad.example", phishing}}));
    EXPECT_EQ(index.lookup(tooLong, std::nullopt), (std::vector<ThreatIndex::Match>{{"bad.example", phishing}}));
}

TEST(ThreatIndex, ListsForTheFilterAreSortedAndRangesKeepTheirSlash) {
    ThreatIndex index;
    index.build("z.example\na.example\n", feed("phishing-army"));
    index.build("203.0.113.9\n192.0.2.1\n", feed("feodo"));
    index.build("198.51.100.0/24\n203.0.113.77\n", feed("spamhaus-drop"));
    EXPECT_EQ(index.domainList(), (Texts{"a.example", "z.example"}));
    EXPECT_EQ(index.addressList(), (Texts{"192.0.2.1", "198.51.100.0/24", "203.0.113.77/32", "203.0.113.9"}));
    EXPECT_EQ(index.addressCount(), 4u);
}

}  // namespace
}  // namespace tolva
