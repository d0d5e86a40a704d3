#include <gtest/gtest.h>

#include <numeric>

#include "threats/ScamHeuristics.h"

namespace tolva {
namespace {

std::vector<std::string> ids(const std::vector<ScamHeuristics::Signal>& signals) {
    std::vector<std::string> result;
    for (const auto& signal : signals) result.push_back(signal.id);
    return result;
}

TEST(ScamHeuristics, SignalsFireInRuleOrder) {
    using V = std::vector<std::string>;
    const std::pair<std::optional<std::string>, V> cases[] = {
        {std::nullopt, V{}},
        {"localhost", V{}},
        {"...", V{}},
        {"[2001:db8::1]", V{"ip-literal"}},
        {"203.0.113.9", V{"ip-literal"}},
        {"shop.xn--80ak6aa92e.com", V{"punycode"}},
        {"xn--pple-43d.xn--p1ai", V{"punycode", "many-hyphens"}},
        {"invoice.zip", V{"risky-tld"}},
        {"Secure-PayPal-Login.example.TOP.", V{"risky-tld", "impersonation", "lure"}},
        {"paypal.com", V{}},
        {"www.paypal.com", V{}},
        {"signin.apple.icloud.com", V{}},
        {"mabanque.bnpparibas", V{}},
        {"impots.gouv.fr", V{}},
        {"espace.impots.gouv.fr", V{}},
        {"impots-gouv.fr", V{"impersonation"}},
        {"paypal-login.com", V{"impersonation", "lure"}},
        {"login-verify-account.example.com", V{}},  // lure words alone say nothing
        {"x7kq9z2mwp4rtb.com", V{"random-name"}},
        {"bcdfghjklmnp.net", V{}},                 // twelve distinct letters: entropy 3.58, not above 3.6
        {"qzxwvtrplkmnbc.net", V{"random-name"}},  // no vowel
        {"abcdefghijkl12.net", V{"random-name"}},
        {"abcdefghijklm1.net", V{}},  // a vowel and one digit
        {"x7kq9z2mwp4.com", V{}},     // eleven characters
        {"cheap-deals-for-you.com", V{"many-hyphens"}},
        {"a.b.c.d.example.com", V{"deep-subdomain"}},
        {"b.c.d.example.com", V{}},
    };
    for (const auto& [host, expected] : cases) {
        EXPECT_EQ(ids(ScamHeuristics::signals(host)), expected) << host.value_or("(none)");
    }
}

// A brand keyword counts only where it spans whole words of the name, and a host is the brand's
// own when the brand catalogue lists it or a parent of it for that brand.
TEST(ScamHeuristics, ImpersonationNeedsTheBrandAsWholeWordsOnAHostNotItsOwn) {
    using V = std::vector<std::string>;
    const std::pair<std::string, V> cases[] = {
        // The brands' own hosts, though the keyword stands inside their names.
        {"storage.googleapis.com", V{}},
        {"s3.amazonaws.com", V{}},
        {"login.microsoftonline.com", V{}},
        {"outlook.office365.com", V{}},
        {"mail.google.fr", V{}},
        {"www.amazon.fr", V{}},
        {"secure.gmail.com", V{}},
        // Other companies' hosts whose words merely contain a keyword.
        {"groups.io", V{}},
        {"backups.example.org", V{}},
        {"startups.example.com", V{}},
        {"applebees.com", V{}},
        {"ledgerinsights.example.com", V{}},
        // Look-alikes: the keyword as a label, a hyphenated word or a run of words.
        {"paypal-login.example.com", V{"impersonation", "lure"}},
        {"paypal.com.account-check.net", V{"impersonation", "lure"}},
        {"pay-pal.example.com", V{"impersonation"}},
        {"credit-agricole-secure.com", V{"impersonation", "lure"}},
        {"ups.parcel-tracking.net", V{"impersonation"}},
        {"google.example.com", V{"impersonation"}},
        {"apple.com-verify.top", V{"risky-tld", "impersonation", "lure"}},
    };
    for (const auto& [host, expected] : cases) EXPECT_EQ(ids(ScamHeuristics::signals(host)), expected) << host;

    EXPECT_EQ(ScamHeuristics::signals("icloud-unlock.example.com")[0].text, "Mentions “icloud” but isn't icloud.com");
    EXPECT_EQ(ScamHeuristics::signals("credit-agricole.example.com")[0].text,
              "Mentions “creditagricole” but isn't credit-agricole.fr");
}

TEST(ScamHeuristics, SignalTextsAndWeights) {
    const auto scam = ScamHeuristics::signals("secure-paypal-login.example.top");
    ASSERT_EQ(scam.size(), 3u);
    EXPECT_EQ(scam[0].text, "Ending .top is common in scams");
    EXPECT_EQ(scam[1].text, "Mentions “paypal” but isn't paypal.com");
    EXPECT_EQ(scam[2].text, "Lure words: login, secure");
    EXPECT_DOUBLE_EQ(std::accumulate(scam.begin(), scam.end(), 0.0,
                                     [](double sum, const auto& signal) { return sum + signal.weight; }),
                     2.2);

    EXPECT_EQ(ScamHeuristics::signals("x.zip")[0].text, "Ending .zip is common in scams");
    EXPECT_EQ(ScamHeuristics::signals("a.xn--e1a.example.com")[0],
              (ScamHeuristics::Signal{"punycode", "Uses look-alike (punycode) characters", 0.9}));
    EXPECT_EQ(ScamHeuristics::signals("1.2.3.4")[0],
              (ScamHeuristics::Signal{"ip-literal", "Reached by raw IP address, no name", 0.3}));
}

TEST(ScamHeuristics, EntropyCountsUserPerceivedCharacters) {
    EXPECT_DOUBLE_EQ(ScamHeuristics::entropy(""), 0);
    EXPECT_DOUBLE_EQ(ScamHeuristics::entropy("aaaa"), 0);
    EXPECT_DOUBLE_EQ(ScamHeuristics::entropy("ab"), 1);
    EXPECT_DOUBLE_EQ(ScamHeuristics::entropy("abcd"), 2);
    EXPECT_DOUBLE_EQ(ScamHeuristics::entropy("e\u0301e\u0301"), 0);  // one accented letter twice
    EXPECT_DOUBLE_EQ(ScamHeuristics::entropy("日本"), 1);
}

}  // namespace
}  // namespace tolva
