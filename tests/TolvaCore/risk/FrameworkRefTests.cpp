/*
 * Checks the catalogue of security framework references and the rules that attach them to threats,
 * heuristics and connections. FrameworkRef supplies the entries, each with a code, a page and an
 * id, and FrameworkMapping selects among them. The mapping tests compare lists of codes, so the
 * order of the references matters as well as their presence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "risk/FrameworkMapping.h"

namespace tolva {
namespace {

// Reduces references to their codes in the same order, with repeats kept, so that a failure prints
// short strings.
std::vector<std::string> codes(const std::vector<FrameworkRef>& refs) {
    std::vector<std::string> result;
    for (const auto& ref : refs) result.push_back(ref.code);
    return result;
}

TEST(FrameworkRef, CatalogueHoldsEveryReferenceOnceWithItsPage) {
    using R = FrameworkRef;
    const std::vector<FrameworkRef> named{
        R::attackAppLayerProtocol(), R::attackDNS(),           R::attackDGA(),
        R::attackNonStandardPort(),  R::attackExfilC2(),       R::attackExfilWeb(),
        R::attackPhishing(),         R::attackIngressTool(),   R::attackProxy(),
        R::attackClientExploit(),    R::atlasLLMDataLeakage(), R::atlasInferenceExfil(),
        R::atlasAgentToolExfil(),    R::owaspCryptoFailures(), R::owaspOutdatedComponents(),
        R::owaspIntegrityFailures(), R::cnilTransfer(),        R::cnilTrackers(),
    };
    // Compares order as well as content, so a new entry must be added to this list at the same
    // position as in the catalogue.
    EXPECT_EQ(FrameworkRef::all(), named);
    // The id is a reference's identity: no two share one.
    std::unordered_set<std::string> ids;
    for (const auto& ref : named) EXPECT_TRUE(ids.insert(ref.id()).second) << ref.id();

    // The id joins the framework's name and the code with a colon. The page path is not built in
    // one way for all: the dot in T1071.004 becomes a slash, while AML.T0057 keeps its dot and has
    // no final slash.
    EXPECT_EQ(FrameworkRef::attackDNS().id(), "MITRE ATT&CK:T1071.004");
    EXPECT_EQ(FrameworkRef::attackDNS().url.path(), "/techniques/T1071/004/");
    EXPECT_EQ(FrameworkRef::attackPhishing().url.path(), "/techniques/T1566/");
    EXPECT_EQ(FrameworkRef::atlasLLMDataLeakage().url.path(), "/techniques/AML.T0057");
    EXPECT_EQ(FrameworkRef::owaspOutdatedComponents().url.path(),
              "/Top10/A06_2021-Vulnerable_and_Outdated_Components/");
    EXPECT_EQ(FrameworkRef::cnilTransfer().id(), "CNIL / GDPR:Transfers");
    EXPECT_EQ(FrameworkRef::cnilTransfer().name, "Personal data sent outside the EU");
    EXPECT_EQ(FrameworkRef::cnilTransfer().url.path(), "/fr/transferer-des-donnees-hors-de-lue");
}

TEST(FrameworkMapping, CategoriesAndSignalsCiteTheirTechniques) {
    EXPECT_EQ(codes(FrameworkMapping::threatRefs(ThreatCategory::malware)),
              (std::vector<std::string>{"T1105", "T1071"}));
    EXPECT_EQ(codes(FrameworkMapping::threatRefs(ThreatCategory::botnet)),
              (std::vector<std::string>{"T1071", "T1041"}));
    EXPECT_EQ(codes(FrameworkMapping::threatRefs(ThreatCategory::scam)), (std::vector<std::string>{"T1566"}));
    EXPECT_EQ(codes(FrameworkMapping::heuristicRefs("random-name")), (std::vector<std::string>{"T1568.002"}));
    EXPECT_EQ(codes(FrameworkMapping::heuristicRefs("lure")), (std::vector<std::string>{"T1566"}));
    // An unknown signal gives an empty list rather than an error. Names are matched with their
    // case, so "Lure" is unknown too.
    EXPECT_TRUE(FrameworkMapping::heuristicRefs("deep-subdomain").empty());
    EXPECT_TRUE(FrameworkMapping::heuristicRefs("Lure").empty());
}

TEST(FrameworkMapping, ConnectionRefsFollowPortUploadAndTrackingSteps) {
    using V = std::vector<std::string>;
    const std::optional<std::string> none;
    struct Case {
        Category category;
        std::optional<std::string> brand;
        std::optional<std::string> country;
        std::uint16_t port;
        NetProto proto;
        std::uint64_t out;
        std::uint64_t in;
        V expected;
    };
    // Ports count only over TCP: 8080 and 4444 are cited there, while port 80 and 4444 over UDP
    // give nothing. Uploads must exceed twice the download: against 6,000,000 bytes out, 3,000,000
    // in doubles to exactly that and is not cited, but 2,999,999 doubles to 5,999,998 and is.
    // UINT64_MAX / 2 + 1 would wrap to 0 when doubled, and must still count as the larger side.
    // Brand names are matched with their case.
    const Case cases[] = {
        {Category::app, none, none, 8080, NetProto::tcp, 0, 0, V{"A02:2021"}},
        {Category::app, none, none, 80, NetProto::udp, 0, 0, V{}},
        {Category::app, none, none, 4444, NetProto::tcp, 0, 0, V{"T1571"}},
        {Category::app, none, none, 4444, NetProto::udp, 0, 0, V{}},
        {Category::app, none, none, 1024, NetProto::tcp, 0, 0, V{}},
        {Category::telemetry, none, "US", 443, NetProto::tcp, 0, 0, V{"Traceurs"}},
        {Category::telemetry, none, "BR", 443, NetProto::tcp, 0, 0, V{"Traceurs", "Transfers"}},
        {Category::telemetry, none, none, 443, NetProto::tcp, 0, 0, V{"Traceurs"}},
        {Category::content, none, "BR", 443, NetProto::tcp, 0, 0, V{}},
        {Category::app, "OpenAI", none, 443, NetProto::tcp, 6'000'000, 3'000'000, V{}},
        {Category::app, "OpenAI", none, 443, NetProto::tcp, 6'000'000, 2'999'999, V{"AML.T0057"}},
        {Category::app, "openai", none, 443, NetProto::tcp, 6'000'000, 0, V{}},
        {Category::app, "Anthropic", none, 443, NetProto::tcp, UINT64_MAX, UINT64_MAX / 2 + 1, V{}},
        {Category::telemetry, "Google", "CN", 23, NetProto::tcp, 9'000'000, 1,
         V{"A02:2021", "AML.T0057", "Traceurs", "Transfers"}},
    };
    for (const auto& c : cases) {
        // Codes come in a fixed order of port, upload, tracker and transfer, as the last row shows
        // with all four at once.
        EXPECT_EQ(codes(FrameworkMapping::refs(c.category, c.brand, c.country, c.port, c.proto, c.out, c.in)),
                  c.expected)
            << "port " << c.port << " brand " << c.brand.value_or("-") << " country " << c.country.value_or("-");
    }
}

// The category is telemetry throughout because the transfer is cited only together with tracking:
// content sent to BR cites nothing in the test above. An unknown country also leaves it out.
TEST(FrameworkMapping, TrackingSentOutsideTheAdequateCountriesCitesTheTransfer) {
    // EU and EEA members and countries with an adequacy decision, then others.
    const std::pair<const char*, bool> cases[] = {
        {"AT", false}, {"SE", false}, {"DE", false}, {"NO", false}, {"LI", false}, {"CH", false},
        {"GB", false}, {"JP", false}, {"US", false}, {"UY", false}, {"BR", true},  {"CN", true},
        {"IN", true},  {"RU", true},  {"TR", true},  {"ZA", true},
    };
    for (const auto& [country, cited] : cases) {
        const auto refs =
            FrameworkMapping::refs(Category::telemetry, std::nullopt, std::string(country), 443, NetProto::tcp, 0, 0);
        // Looks for the transfer reference alone, since the tracker reference is present in every
        // one of these results.
        EXPECT_EQ(std::ranges::find(refs, FrameworkRef::cnilTransfer()) != refs.end(), cited) << country;
    }
}

}  // namespace
}  // namespace tolva
