/*
 * Scores one connection by adding up weighted factors and keeps those factors as the explanation.
 * `assess` walks the context in a fixed order, with `feedFactor` and `networkFactor` building the
 * two factors that need a choice of weight. It then adds the offset, maps the sum onto 0 to 100
 * with a logistic curve, picks the band and sorts the factors. No state outlives a call.
 */
#include "risk/RiskCorrelator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "risk/FrameworkMapping.h"

namespace tolva::RiskCorrelator {
namespace {

using Factor = RiskReport::Factor;

// Ports never reported as unusual.
constexpr std::array<std::uint16_t, 17> commonPorts{53,   80,   123,  443,  853,  993,  995,   465, 587,
                                                    5223, 5228, 3478, 3479, 3480, 3481, 19302, 8801};
// The lowest port that can be reported as unusual; 1024 and below never are.
constexpr std::uint16_t firstUnprivilegedPort = 1025;
// In bytes; an upload must exceed this, so exactly 2,000,000 does not count.
constexpr std::uint64_t uploadThreshold = 2'000'000;
// Inclusive: hour 4 still counts as night, hour 5 does not.
constexpr int lastNightHour = 4;

// Expects at least one flagging feed. The first is worth 3.2 points and each further one 0.8, so
// three feeds give 3.2 + 1.6 = 4.8. Citations are appended category by category without removing
// repeats.
Factor feedFactor(const ThreatAssessment& assessment) {
    std::vector<std::string> titles;
    std::vector<FrameworkRef> refs;
    for (const ThreatCategory category : assessment.categories) {
        titles.push_back(title(category));
        std::ranges::move(FrameworkMapping::threatRefs(category), std::back_inserter(refs));
    }
    // Sorted so that the sentence does not depend on the order in which the categories are
    // iterated.
    std::ranges::sort(titles);
    const std::string joinedTitles = text::joined(titles, ", ");
    const int feeds = assessment.feedsFlagging;
    std::string text = feeds == 1
                           ? localizedFormat("Listed by 1 threat feed (%@)", {joinedTitles})
                           : localizedFormat("Listed by %ld threat feeds (%@)", {std::to_string(feeds), joinedTitles});
    return {"feed", std::move(text), 3.2 + 0.8 * (feeds - 1), std::move(refs)};
}

// A known brand softens the hosting and cloud weights here, besides the separate "brand" factor
// that `assess` adds. For a branded cloud the weight is 0: the factor stays in the report but
// `topReasons` passes over it.
std::optional<Factor> networkFactor(const ConnectionContext& context) {
    switch (context.network) {
        case NetworkKind::hosting:
            return Factor{"hosting",
                          localized("Rented server in a datacenter (hosting provider)"),
                          context.knownBrand ? 0.2 : 0.9,
                          {}};
        case NetworkKind::cloud:
            return Factor{"cloud", localized("Cloud provider network"), context.knownBrand ? 0.0 : 0.3, {}};
        case NetworkKind::cdn: return Factor{"cdn", localized("Content delivery network"), -0.6, {}};
        case NetworkKind::vpnProxy:
            return Factor{"vpn", localized("VPN / proxy provider network"), 0.9, {FrameworkRef::attackProxy()}};
        case NetworkKind::tor:
            return Factor{"tor", localized("Tor exit node (anonymised traffic)"), 1.6, {FrameworkRef::attackProxy()}};
        case NetworkKind::isp:
            return Factor{"isp",
                          localized("Home/mobile internet address (peer-to-peer or someone's computer)"),
                          context.proto == NetProto::udp ? 0.2 : 0.6,
                          {}};
        case NetworkKind::unknown: return std::nullopt;
    }
    return std::nullopt;
}

// Three times what came in is below what went out, without overflowing 64 bits.
bool sendsMuchMore(std::uint64_t bytesOut, std::uint64_t bytesIn) {
    // The division test must precede the multiplication, which could otherwise wrap round to a
    // small number. An input above a third of the 64-bit range has a triple larger than any
    // possible output, so false is the right answer there. With 2,000,000 bytes in, 6,000,001 out
    // qualifies and 6,000,000 does not.
    return bytesOut > uploadThreshold && bytesIn <= UINT64_MAX / 3 && bytesIn * 3 < bytesOut;
}

// Scores are whole numbers, so the bands are 0 to 29, 30 to 59, 60 to 84 and 85 to 100.
RiskReport::Level levelOf(int score) {
    if (score > 84) return RiskReport::Level::critical;
    if (score > 59) return RiskReport::Level::high;
    if (score >= 30) return RiskReport::Level::elevated;
    return RiskReport::Level::low;
}

}  // namespace

RiskReport assess(const ConnectionContext& context) {
    std::vector<Factor> factors;
    const ThreatAssessment& assessment = context.assessment;

    if (assessment.feedsFlagging > 0) factors.push_back(feedFactor(assessment));
    const std::string machineGenerated = localized("Name looks machine-generated");
    for (const auto& evidence : assessment.evidence) {
        // Feed evidence already counts through `feedsFlagging`, so adding it here would weigh it
        // twice.
        if (evidence.fromFeed) continue;
        // The heuristic is recognised by its localized sentence, so the evidence must carry
        // exactly the text `localized` returns here. Any other sentence is cited as phishing.
        const FrameworkRef& ref =
            evidence.detail == machineGenerated ? FrameworkRef::attackDGA() : FrameworkRef::attackPhishing();
        factors.push_back({"heur-" + evidence.detail, evidence.detail, 0.7, {ref}});
    }
    if (auto factor = networkFactor(context)) factors.push_back(std::move(*factor));
    // Added on top of the network's own factor: a VPN network that is also a listed proxy gets 0.9
    // + 1.4 = 2.3.
    if (context.openProxy) {
        factors.push_back({"open-proxy",
                           localized("Listed as an open / abused proxy (FireHOL)"),
                           1.4,
                           {FrameworkRef::attackProxy()}});
    }
    if (context.knownBrand) factors.push_back({"brand", localized("Known company"), -1.4, {}});
    if (!context.hasDNSName) factors.push_back({"no-dns", localized("Contacted by raw IP, no DNS name"), 0.7, {}});
    // An invalid signature excludes the "unsigned" factor, so the two never add up. Platform apps
    // are exempt from the second but not from the first: with a bad signature they net 2.2 - 1.2 =
    // 1.0.
    if (context.appSignatureInvalid) {
        factors.push_back(
            {"bad-sig", localized("App's code signature is invalid"), 2.2, {FrameworkRef::owaspIntegrityFailures()}});
    } else if (!context.appSigned && !context.appPlatform) {
        factors.push_back(
            {"unsigned", localized("App has no developer signature"), 1.0, {FrameworkRef::owaspIntegrityFailures()}});
    }
    if (context.appPlatform) factors.push_back({"system", localized("System component"), -1.2, {}});
    if (context.appHasKnownExploitedCVE) {
        factors.push_back({"kev",
                           localized("App version has actively exploited vulnerabilities (CISA KEV)"),
                           1.0,
                           {FrameworkRef::owaspOutdatedComponents(), FrameworkRef::attackClientExploit()}});
    }
    // Only TCP is judged: TCP port 8080 is reported, TCP port 5223 is not because it is listed as
    // common, and UDP never is.
    if (context.proto == NetProto::tcp && context.port >= firstUnprivilegedPort &&
        std::ranges::find(commonPorts, context.port) == commonPorts.end()) {
        factors.push_back({"port",
                           localizedFormat("Unusual port %@", {std::to_string(context.port)}),
                           0.6,
                           {FrameworkRef::attackNonStandardPort()}});
    }
    if (sendsMuchMore(context.bytesOut, context.bytesIn)) {
        factors.push_back(
            {"upload",
             localizedFormat("Sends much more than it receives (%@ out)", {fileSizeText(context.bytesOut)}),
             1.0,
             {FrameworkRef::attackExfilWeb()}});
    }
    if (context.newForApp)
        factors.push_back({"new", localized("First time this app contacts this destination"), 0.4, {}});
    if (context.unusualCountryForApp)
        factors.push_back({"country", localized("Unusual country for this app"), 0.6, {}});
    if (context.hour <= lastNightHour) factors.push_back({"night", localized("Night-time activity"), 0.2, {}});
    if (context.recentClipboardChange) {
        factors.push_back({"clipboard", localized("Connected within seconds of your clipboard changing"), 0.5, {}});
    }

    double raw = 0;
    for (const Factor& factor : factors) raw += factor.points;
    raw += offset;
    // The curve keeps the score within 0 to 100 however many factors add up, and each point moves
    // it less near either end. Without factors, raw is -2.6 and the score 7; a single 3.2-point
    // feed factor alone gives 0.6 and 65, which is `high`.
    const int score = static_cast<int>(std::lround(100.0 / (1.0 + std::exp(-raw))));
    // `topReasons` relies on this order. The sort is stable, so factors with equal points stay in
    // the order they were added and the same context gives the same report.
    std::ranges::stable_sort(factors, std::greater<>{}, &Factor::points);
    return RiskReport{score, levelOf(score), std::move(factors)};
}

}  // namespace tolva::RiskCorrelator
