/*
 * Checks how name heuristics, feed listings and Safe Browsing answers merge into one verdict with
 * evidence, categories and source counts. combine() looks the host and address up in a
 * ThreatIndex, which indexOf() fills from short feed texts, and adds the heuristic signals.
 * withSafeBrowsing() runs afterwards on a finished assessment and extends it.
 */
#include <gtest/gtest.h>

#include "threats/ThreatAssessment.h"

namespace tolva {
namespace {

using Verdict = ThreatAssessment::Verdict;
using Evidence = ThreatAssessment::Evidence;

const std::vector<ThreatFeed>& feeds() { return ThreatFeed::builtIn(); }

// Each pair is a feed id and the text to index for it. An id outside the catalogue is skipped
// silently, which leaves its entries out of the index.
ThreatIndex indexOf(std::initializer_list<std::pair<const char*, const char*>> feedTexts) {
    ThreatIndex index;
    for (const auto& [id, text] : feedTexts) {
        for (const auto& feed : feeds()) {
            if (feed.id == id) index.build(text, feed);
        }
    }
    return index;
}

TEST(ThreatAssessment, HeuristicsAloneGiveCleanUnknownOrSuspicious) {
    const ThreatIndex empty;
    const auto clean = ThreatAssessment::combine("www.example.com", "198.51.100.1", empty, feeds(), false);
    // The 6 is the number of feeds passed in, not of feeds with entries: the index is empty here.
    EXPECT_EQ(clean, (ThreatAssessment{Verdict::clean, {}, {}, 6, 0}));

    const auto deep = ThreatAssessment::combine("a.b.c.d.example.com", std::nullopt, empty, feeds(), false);
    EXPECT_EQ(deep.verdict, Verdict::unknown);
    EXPECT_EQ(deep.evidence, (std::vector<Evidence>{{"Sentora heuristics", "Very deep subdomain chain", false}}));

    // 0.5 + 0.7 and 0.9 + 0.3 both reach 1.2 exactly.
    for (const char* host : {"x7kq9z2mwp4rtb.top", "xn--pple-43d.com"}) {
        const auto assessment = ThreatAssessment::combine(host, std::nullopt, empty, feeds(), false);
        EXPECT_EQ(assessment.verdict, Verdict::suspicious) << host;
        EXPECT_EQ(assessment.categories, std::set{ThreatCategory::scam}) << host;
        EXPECT_EQ(assessment.feedsFlagging, 0) << host;
    }

    // Only the last argument differs from the loop above, and it turns the same suspicious host
    // clean.
    EXPECT_EQ(ThreatAssessment::combine("x7kq9z2mwp4rtb.top", std::nullopt, empty, feeds(), true).verdict,
              Verdict::clean);
    EXPECT_TRUE(ThreatAssessment::combine(std::nullopt, "203.0.113.5", empty, feeds(), false).evidence.empty());
}

TEST(ThreatAssessment, FeedListingsDecideAndComeFirst) {
    const auto index = indexOf({{"phishing-army", "paypal-login.example.top\n"},
                                {"urlhaus", "0.0.0.0 paypal-login.example.top\n0.0.0.0 example.top\n"},
                                {"spamhaus-drop", "203.0.113.0/24 ; SBL1\n"}});
    const auto assessment = ThreatAssessment::combine("paypal-login.example.top", "203.0.113.7", index, feeds(), false);
    EXPECT_EQ(assessment.verdict, Verdict::malicious);
    // Four listings but three feeds, since urlhaus matched both the name and its parent.
    EXPECT_EQ(assessment.feedsFlagging, 3);
    // The scam category is absent although heuristics fired too; the listings alone supply the
    // categories here.
    EXPECT_EQ(assessment.categories,
              (std::set{ThreatCategory::malware, ThreatCategory::phishing, ThreatCategory::spamNetwork}));
    ASSERT_EQ(assessment.evidence.size(), 7u);  // four listings, then three heuristic lines
    EXPECT_EQ(assessment.evidence[3],
              (Evidence{"Spamhaus DROP (Spamhaus)", "203.0.113.0/24 listed as hijacked / spam network", true}));
    EXPECT_EQ(assessment.evidence[2],
              (Evidence{"URLhaus malware hosts (abuse.ch)", "example.top listed as malware", true}));
    EXPECT_FALSE(assessment.evidence[4].fromFeed);

    // The name and its parent from one feed: two lines, one source.
    const auto urlhausOnly = indexOf({{"urlhaus", "0.0.0.0 bad.example\n0.0.0.0 cdn.bad.example\n"}});
    const auto twice = ThreatAssessment::combine("cdn.bad.example", std::nullopt, urlhausOnly, feeds(), false);
    EXPECT_EQ(twice.evidence.size(), 2u);
    EXPECT_EQ(twice.feedsFlagging, 1);

    // A feed the caller does not count shows its bare id.
    const auto unknownFeed = ThreatAssessment::combine("cdn.bad.example", std::nullopt, urlhausOnly, {}, false);
    EXPECT_EQ(unknownFeed.evidence[0].source, "urlhaus");
    EXPECT_EQ(unknownFeed.feedsChecked, 0);
}

TEST(ThreatAssessment, SafeBrowsingCountsAsOneMoreSource) {
    const ThreatAssessment clean{Verdict::clean, {}, {}, 6, 0};
    EXPECT_EQ(ThreatAssessment::withSafeBrowsing(clean, {}), clean);

    // Three types give one evidence line and raise the flagging count by one. The unspecified type
    // appears in the text but adds no category, and the checked count stays at 6.
    const auto flagged =
        ThreatAssessment::withSafeBrowsing(clean, {"MALWARE", "SOCIAL_ENGINEERING", "THREAT_TYPE_UNSPECIFIED"});
    EXPECT_EQ(flagged.verdict, Verdict::malicious);
    EXPECT_EQ(flagged.categories, (std::set{ThreatCategory::malware, ThreatCategory::phishing}));
    EXPECT_EQ(flagged.feedsFlagging, 1);
    EXPECT_EQ(flagged.feedsChecked, 6);
    EXPECT_EQ(flagged.evidence.front(),
              (Evidence{"Google Safe Browsing", "malware, social engineering, threat type unspecified", true}));
}

TEST(ThreatAssessment, VerdictsAreOrdered) {
    // Two pairs are pinned: suspicious ranks above unknown, and malicious above clean.
    EXPECT_LT(Verdict::unknown, Verdict::suspicious);
    EXPECT_FALSE(Verdict::malicious <= Verdict::clean);
    EXPECT_EQ(rawValue(Verdict::suspicious), "suspicious");
}

}  // namespace
}  // namespace tolva
