/*
 * Checks how the facts about one connection are turned into a score, a level and a list of
 * explained factors. Each case starts from an ordinary connection, changes a few fields and passes
 * the context to RiskCorrelator::assess, so a difference in the report comes from those fields
 * alone. Factors are compared by id and in order, and some also by text, points and references.
 */
#include <gtest/gtest.h>

#include <functional>

#include "risk/RiskCorrelator.h"

namespace tolva {
namespace {

using Level = RiskReport::Level;

// A named app reaching a named destination on port 443 at noon: nothing to report.
ConnectionContext ordinary() {
    return ConnectionContext{.hasDNSName = true, .appSigned = true, .port = 443, .proto = NetProto::tcp, .hour = 12};
}

// Only the number of feeds and the categories vary between cases; the evidence is left empty so
// that no heuristic factor appears beside the feed.
ThreatAssessment listed(int feeds, std::set<ThreatCategory> categories) {
    return ThreatAssessment{ThreatAssessment::Verdict::malicious, {}, std::move(categories), 6, feeds};
}

std::vector<std::string> ids(const RiskReport& report) {
    std::vector<std::string> result;
    for (const auto& factor : report.factors) result.push_back(factor.id);
    return result;
}

TEST(RiskCorrelator, WorkedScoresLevelsAndFactorOrder) {
    struct Case {
        const char* name;
        std::function<void(ConnectionContext&)> change;
        int score;
        Level level;
        std::vector<std::string> factors;
    };
    // An ordinary connection already scores 7 without any factor, and factors can lower it: a
    // platform app and a known company bring it to 1. Both 65 and 80 are high, while 90 is
    // critical. A platform app counts as "system" and is not reported as unsigned, although
    // appSigned is false.
    const Case cases[] = {
        {"nothing", [](auto&) {}, 7, Level::low, {}},
        {"one feed", [](auto& c) { c.assessment = listed(1, {ThreatCategory::malware}); }, 65, Level::high, {"feed"}},
        {"two feeds",
         [](auto& c) {
             c.assessment = listed(2, {ThreatCategory::malware, ThreatCategory::botnet});
         },
         80,
         Level::high,
         {"feed"}},
        {"listed Tor exit",
         [](auto& c) {
             c.assessment = listed(1, {ThreatCategory::botnet});
             c.network = NetworkKind::tor;
         },
         90,
         Level::critical,
         {"feed", "tor"}},
        {"raw address of an unsigned app at night",
         [](auto& c) {
             c.hasDNSName = false;
             c.appSigned = false;
             c.hour = 3;
         },
         33,
         Level::elevated,
         {"unsigned", "no-dns", "night"}},
        {"platform app to a known company",
         [](auto& c) {
             c.appSigned = false;
             c.appPlatform = true;
             c.knownBrand = true;
         },
         1,
         Level::low,
         {"system", "brand"}},
    };
    for (const auto& c : cases) {
        // A new context for every case, since the change edits it in place.
        ConnectionContext context = ordinary();
        c.change(context);
        const auto report = RiskCorrelator::assess(context);
        EXPECT_EQ(report.score, c.score) << c.name;
        EXPECT_EQ(report.level, c.level) << c.name;
        EXPECT_EQ(ids(report), c.factors) << c.name;
    }
}

TEST(RiskCorrelator, FeedFactorNamesCategoriesAndCitesEachCategory) {
    ConnectionContext context = ordinary();
    context.assessment = listed(2, {ThreatCategory::malware, ThreatCategory::botnet});
    // Copied by value because the report is a temporary that ends with this statement. A reference
    // to its first factor would dangle.
    const auto two = RiskCorrelator::assess(context).factors.front();
    EXPECT_EQ(two.text, "Listed by 2 threat feeds (Botnet control server, Malware)");
    // Points are not added to the score directly: these 4.0 points raise it from 7 to 80 in the
    // two-feed case above.
    EXPECT_DOUBLE_EQ(two.points, 4.0);
    std::vector<std::string> codes;
    for (const auto& ref : two.refs) codes.push_back(ref.code);
    // The text names the botnet first, but the references begin with those of malware. T1071
    // belongs to both categories and appears twice.
    EXPECT_EQ(codes, (std::vector<std::string>{"T1105", "T1071", "T1071", "T1041"}));  // repeats kept

    context.assessment = listed(1, {ThreatCategory::spamNetwork});
    EXPECT_EQ(RiskCorrelator::assess(context).factors.front().text,
              "Listed by 1 threat feed (Hijacked / spam network)");
}

TEST(RiskCorrelator, SingleConditionsAndTheirBoundaries) {
    using Change = std::function<void(ConnectionContext&)>;
    // An upload needs more than 2,000,000 bytes out and more than three times the bytes in, where
    // FrameworkMapping uses twice. With 2,000,001 out, 666,667 in triples to the same number and
    // gives nothing, but 666,666 triples to 1,999,998 and is reported. Night ends before 5
    // o'clock. A broken signature replaces "unsigned" instead of adding to it. The last row shows
    // that the report has its own order, whatever order the fields were set in.
    const std::vector<std::pair<Change, std::vector<std::string>>> cases = {
        {[](auto& c) { c.port = 8801; }, {}},
        {[](auto& c) { c.port = 19302; }, {}},
        {[](auto& c) { c.port = 1024; }, {}},
        {[](auto& c) { c.port = 4444; }, {"port"}},
        {[](auto& c) { c.port = 4444, c.proto = NetProto::udp; }, {}},
        {[](auto& c) { c.bytesOut = 2'000'000; }, {}},
        {[](auto& c) { c.bytesOut = 2'000'001, c.bytesIn = 666'667; }, {}},
        {[](auto& c) { c.bytesOut = 2'000'001, c.bytesIn = 666'666; }, {"upload"}},
        {[](auto& c) { c.bytesOut = UINT64_MAX, c.bytesIn = UINT64_MAX / 3 + 1; }, {}},  // 3 × in overflows
        {[](auto& c) { c.hour = 4; }, {"night"}},
        {[](auto& c) { c.hour = 5; }, {}},
        {[](auto& c) { c.network = NetworkKind::hosting, c.knownBrand = true; }, {"hosting", "brand"}},
        {[](auto& c) { c.network = NetworkKind::cloud, c.knownBrand = true; }, {"cloud", "brand"}},
        {[](auto& c) { c.network = NetworkKind::cdn; }, {"cdn"}},
        {[](auto& c) { c.network = NetworkKind::isp, c.proto = NetProto::udp; }, {"isp"}},
        {[](auto& c) { c.appSignatureInvalid = true; }, {"bad-sig"}},
        {[](auto& c) { c.appSignatureInvalid = true, c.appSigned = false; }, {"bad-sig"}},
        {[](auto& c) { c.openProxy = true, c.appHasKnownExploitedCVE = true; }, {"open-proxy", "kev"}},
        {[](auto& c) { c.newForApp = true, c.unusualCountryForApp = true, c.recentClipboardChange = true; },
         {"country", "clipboard", "new"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ConnectionContext context = ordinary();
        cases[i].first(context);
        EXPECT_EQ(ids(RiskCorrelator::assess(context)), cases[i].second) << "case " << i;
    }

    ConnectionContext context = ordinary();
    context.port = 4444;
    context.bytesOut = 12'345'678;
    const auto report = RiskCorrelator::assess(context);
    // Megabytes are decimal: 12,345,678 / 1,000,000 rounds to 12.3. The upload comes before the
    // port, so the indexes here depend on the order of the factors.
    EXPECT_EQ(report.factors[0].text, "Sends much more than it receives (12.3 MB out)");
    EXPECT_EQ(report.factors[1].text, "Unusual port 4444");

    context = ordinary();
    context.network = NetworkKind::hosting;
    context.knownBrand = true;
    // Index 0 is the hosting factor, as the row with "hosting" and "brand" above shows.
    EXPECT_DOUBLE_EQ(RiskCorrelator::assess(context).factors[0].points, 0.2);
}

TEST(RiskCorrelator, HeuristicEvidenceBecomesOneFactorEach) {
    ConnectionContext context = ordinary();
    // Two entries become factors. The third comes from a feed and does not, and with no feed count
    // set there is no "feed" factor either.
    context.assessment.evidence = {
        {"Sentora heuristics", "Name looks machine-generated", false},
        {"Sentora heuristics", "Very deep subdomain chain", false},
        {"URLhaus malware hosts (abuse.ch)", "x.example listed as malware", true},
    };
    const auto report = RiskCorrelator::assess(context);
    ASSERT_EQ(report.factors.size(), 2u);
    // The id is "heur-" followed by the evidence text, so rewording that text also changes the id.
    EXPECT_EQ(report.factors[0].id, "heur-Name looks machine-generated");
    EXPECT_EQ(report.factors[0].refs, std::vector{FrameworkRef::attackDGA()});
    EXPECT_EQ(report.factors[1].id, "heur-Very deep subdomain chain");
    EXPECT_EQ(report.factors[1].refs, std::vector{FrameworkRef::attackPhishing()});
    EXPECT_DOUBLE_EQ(report.factors[1].points, 0.7);
}

}  // namespace
}  // namespace tolva
