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
        {"login-verify-account.example.com", V{}},    // lure words alone say nothing
        {"backups.example.org", V{"impersonation"}},  // "ups" inside a longer word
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
