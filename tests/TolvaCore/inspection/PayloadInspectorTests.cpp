#include <gtest/gtest.h>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <random>
#include <sstream>

#include "inspection/PayloadInspector.h"
#include "support/Fixtures.h"

namespace tolva {

void PrintTo(const PayloadInspector::Finding& finding, std::ostream* out) {
    *out << rawValue(finding.kind) << " " << finding.masked;
}

namespace {

using Kind = PayloadInspector::Kind;
using Finding = PayloadInspector::Finding;

std::vector<Finding> scanText(std::string_view text, std::size_t limit = PayloadInspector::standardLimit) {
    return PayloadInspector::scan(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), limit);
}

TEST(PayloadInspector, ChecksAgreeWithAnIndependentImplementation) {
    std::istringstream rows(testing::fixtureText("finder/checks.tsv"));
    int checked = 0;
    for (std::string kind, text, valid; rows >> kind >> text >> valid; ++checked) {
        const bool expected = valid == "1";
        if (kind == "luhn") {
            EXPECT_EQ(PayloadInspector::luhnValid(text), expected) << text;
            // A valid number of card length is found in a payload and masked to its last four.
            if (expected && text.size() >= 13 && text.size() <= 19) {
                EXPECT_EQ(scanText("card=" + text + "&x=1"),
                          (std::vector<Finding>{
                              {Kind::creditCard, "\u2022\u2022\u2022\u2022 " + text.substr(text.size() - 4)}}))
                    << text;
            }
        } else {
            EXPECT_EQ(PayloadInspector::ibanValid(text), expected) << text;
        }
    }
    EXPECT_GT(checked, 800);
}

TEST(PayloadInspector, ChecksReadEveryNumericCharacterAndRefuseOthers) {
    EXPECT_TRUE(PayloadInspector::luhnValid(
        "\u0664\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661"));
    EXPECT_FALSE(PayloadInspector::luhnValid("4111 1111 1111 1111"));
    EXPECT_FALSE(PayloadInspector::luhnValid(""));
    EXPECT_FALSE(PayloadInspector::ibanValid("GB82WEST1234569876543"));  // shorter is fine, but the check fails
    EXPECT_FALSE(PayloadInspector::ibanValid("GB82 WEST 1234 5698 7654 32"));
    EXPECT_FALSE(PayloadInspector::ibanValid("GB82WEST123456"));  // 14 characters
}

TEST(PayloadInspector, FindsAndMasksEachKind) {
    const std::string bullet = "\u2022", ellipsis = "\u2026";
    const std::string bullets = bullet + bullet + bullet;
    const std::pair<std::string, std::vector<Finding>> cases[] = {
        {"pay 4111 1111 1111 1111 now", {{Kind::creditCard, bullets + bullet + " 1111"}}},
        {"pay 5555-5555-5555-4444 now", {{Kind::creditCard, bullets + bullet + " 4444"}}},
        {"pay 4111 1111 1111 1112 now", {}},
        {"n=0000000000000", {}},
        {"n=41111111111111110000", {}},  // 20 digits: a digit follows any 19
        {"to GB82 WEST 1234 5698 7654 32.", {{Kind::iban, "GB82" + ellipsis + "432"}}},
        {"to GB83 WEST 1234 5698 7654 32.", {}},
        {"to DE12 3456 7890 12 ok", {}},  // IBAN-shaped, 14 characters
        {"Authorization: Bearer abcdefghijklmnopqrs", {}},
        {"Authorization: Bearer abcdefghijklmnopqrst==", {{Kind::apiKey, "Bearer" + ellipsis}}},
        {"key sk-ant-api03-abcdefghijklmnopqrstuvwx end", {{Kind::apiKey, "sk-ant" + ellipsis}}},
        {"AKIAIOSFODNN7EXAMPLE", {{Kind::apiKey, "AKIAIO" + ellipsis}}},
        {"t=ghp_abcdefghijklmnopqrstuvwxyz0123456789", {{Kind::apiKey, "ghp_ab" + ellipsis}}},
        {"t=ghs_abcdefghijklmnopqrstuvwxyz0123456789", {{Kind::apiKey, "ghs_ab" + ellipsis}}},
        {"t=ghx_abcdefghijklmnopqrstuvwxyz0123456789", {}},
        {"xoxb-123456789-abc", {{Kind::apiKey, "xoxb-1" + ellipsis}}},
        {"k=AIzaSyA1234567890abcdefghijklmnopqrstuv", {{Kind::apiKey, "AIzaSy" + ellipsis}}},
        {"user=a&pwd=abc&x", {{Kind::password, "password=" + bullets}}},
        {"user=a&pwd=ab&x", {}},
        {R"({"Password": "hunter22"})", {{Kind::password, "password=" + bullets}}},
        {"MotDePasse : s3cret,", {{Kind::password, "password=" + bullets}}},
        {"mail john.doe+x@mail.example.com.", {{Kind::email, "j" + bullets + "@mail.example.com"}}},
        {"mail .john@example.org", {{Kind::email, "j" + bullets + "@example.org"}}},
        {"mail root@localhost", {}},
        {"mail a@b.c", {}},
    };
    for (const auto& [text, findings] : cases) EXPECT_EQ(scanText(text), findings) << text;
}

TEST(PayloadInspector, ListsFindingsInKindOrderThenTextOrder) {
    const auto findings =
        scanText("b@example.com pwd=first 4111111111111111 a@example.com 5555555555554444 pwd=second");
    const std::vector<Kind> kinds = {Kind::creditCard, Kind::creditCard, Kind::password,
                                     Kind::password,   Kind::email,      Kind::email};
    ASSERT_EQ(findings.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(findings[i].kind, kinds[i]) << i;
    EXPECT_EQ(findings[0].masked, "\u2022\u2022\u2022\u2022 1111");
    EXPECT_EQ(findings[4].masked, "b\u2022\u2022\u2022@example.com");
}

TEST(PayloadInspector, ReadsOnlyUpToTheLimitAndPastInvalidUTF8) {
    const std::string card = "4111111111111111";
    const std::string text = std::string(100, 'x') + card;
    EXPECT_EQ(scanText(text, 100).size(), 0u);
    EXPECT_EQ(scanText(text, 100 + card.size() - 1).size(), 0u);
    EXPECT_EQ(scanText(text, 100 + card.size()).size(), 1u);
    EXPECT_EQ(scanText("\xFF\xFE\xC3 pwd=secret \xE2\x82 4111111111111111").size(), 2u);
    EXPECT_TRUE(scanText("").empty());
}

TEST(PayloadInspector, FindsTheSecretsInARealFormPost) {
    const auto request = testing::fixtureBytes("http/curl-post-form.bin");
    const auto findings = PayloadInspector::scan(request, PayloadInspector::standardLimit);
    EXPECT_EQ(findings, (std::vector<Finding>{{Kind::creditCard, "\u2022\u2022\u2022\u2022 1111"},
                                              {Kind::password, "password=\u2022\u2022\u2022"}}));
}

TEST(PayloadInspector, RedactsEveryFindingInPlace) {
    const std::string bullets = "\u2022\u2022\u2022";
    const std::pair<std::string, std::string> cases[] = {
        {"nothing here", "nothing here"},
        {"a 4111 1111 1111 1111 b AKIAIOSFODNN7EXAMPLE c", "a " + bullets + "\u2022 1111 b AKIAIO\u2026 c"},
        {"pwd=4111111111111111&x", "password=" + bullets + "&x"},  // the card lies inside the password
        {"to jane@example.org\xFF", "to j" + bullets + "@example.org\uFFFD"},
    };
    for (const auto& [text, redacted] : cases) EXPECT_EQ(PayloadInspector::redacted(text), redacted) << text;
}

TEST(PayloadInspector, KindsHaveRawValuesAndLabels) {
    EXPECT_EQ(rawValue(Kind::creditCard), "creditCard");
    EXPECT_EQ(fromRawValue<Kind>("iban"), Kind::iban);
    EXPECT_FALSE(fromRawValue<Kind>("Email").has_value());
    EXPECT_EQ(PayloadInspector::label(Kind::iban), "Bank account (IBAN)");
    EXPECT_EQ(PayloadInspector::label(Kind::email), "Email address");
}

// The e-mail search starts from the at signs; it must find exactly what a plain left-to-right
// search with the same pattern finds.
TEST(PayloadInspector, EmailSearchFromAtSignsMatchesAPlainSearch) {
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
        u"(?i)\\b[A-Z0-9._%+\\-]{1,64}+@[A-Z0-9.\\-]{1,255}\\.[A-Z]{2,63}\\b", 0, parseError, status));
    ASSERT_TRUE(U_SUCCESS(status));

    const std::string alphabet[] = {"a", "b", "Z", "1", ".", "-", "_", "+", "@", " ", ",", "\u00E9", "co", "@x.", "m"};
    std::mt19937 random(7);
    std::size_t addresses = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int pieces = std::uniform_int_distribution(1, round % 10 == 0 ? 400 : 40)(random);
        for (int i = 0; i < pieces; ++i)
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, std::size(alphabet) - 1)(random)];

        std::vector<Finding> expected;
        const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
        const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
        while (matcher->find(status)) {
            const icu::UnicodeString match = matcher->group(status);
            std::string first, domain;
            match.tempSubString(0, match.moveIndex32(0, 1)).toUTF8String(first);
            match.tempSubString(match.indexOf(u'@') + 1).toUTF8String(domain);
            expected.push_back({Kind::email, first + "\u2022\u2022\u2022@" + domain});
        }
        std::vector<Finding> found;
        for (const auto& finding : scanText(text)) {
            if (finding.kind == Kind::email) found.push_back(finding);
        }
        ASSERT_EQ(found, expected) << text;
        addresses += expected.size();
    }
    EXPECT_GT(addresses, 500u);  // the alphabet does make addresses
}

TEST(PayloadInspector, CraftedEmailLookalikesAreScannedWithoutFindings) {
    // Each of these took tens of seconds at 64 KiB with unbounded e-mail runs.
    std::string run, manyAts, longDomain;
    while (run.size() < PayloadInspector::standardLimit) run += "a.";
    while (manyAts.size() < PayloadInspector::standardLimit)
        manyAts += std::string(64, 'a') + "@" + std::string(200, 'b') + "_";
    longDomain = std::string(PayloadInspector::standardLimit / 2, 'a') + "@" +
                 std::string(PayloadInspector::standardLimit / 2, 'b') + "1";
    for (const std::string& text : {run, run + "@", manyAts, longDomain}) EXPECT_TRUE(scanText(text).empty());
}

}  // namespace
}  // namespace tolva
