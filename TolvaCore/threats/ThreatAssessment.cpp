/*
 * Merges what the threat index, the name heuristics and Safe Browsing say about one destination
 * into a single verdict with its evidence. `combine` runs first and lets a feed listing outrank
 * the heuristics, whose summed weight decides only when no feed lists the destination.
 * `withSafeBrowsing` then takes that result and returns a raised copy, so neither method changes
 * its input. Evidence ends up with Safe Browsing first, then feeds, then heuristics.
 */
#include "threats/ThreatAssessment.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Hashing.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "threats/ScamHeuristics.h"

namespace tolva {
namespace {

// Heuristic weights from this total on make a destination suspicious.
constexpr double suspiciousWeight = 1.2;
constexpr const char* safeBrowsingSource = "Google Safe Browsing";

// Falls back to the bare id when the hit's feed is not among those passed to `combine`; otherwise
// "urlhaus" becomes "URLhaus malware hosts (abuse.ch)".
std::string feedSource(const std::string& feedID,
                       const std::unordered_map<std::string_view, const ThreatFeed*>& feeds) {
    const auto found = feeds.find(feedID);
    if (found == feeds.end()) return feedID;
    return found->second->name + " (" + found->second->provider + ")";
}

// An unmapped type yields no category, yet `withSafeBrowsing` still counts it towards a malicious
// verdict.
std::optional<ThreatCategory> safeBrowsingCategory(std::string_view threatType) {
    if (threatType == "SOCIAL_ENGINEERING") return ThreatCategory::phishing;
    if (threatType == "MALWARE" || threatType == "POTENTIALLY_HARMFUL_APPLICATION" ||
        threatType == "UNWANTED_SOFTWARE") {
        return ThreatCategory::malware;
    }
    return std::nullopt;
}

}  // namespace

ThreatAssessment ThreatAssessment::combine(const std::optional<std::string>& host, const std::optional<std::string>& ip,
                                           const ThreatIndex& index, const std::vector<ThreatFeed>& feeds,
                                           bool skipHeuristics) {
    ThreatAssessment assessment{.feedsChecked = static_cast<int>(feeds.size())};
    // Keys view the ids inside `feeds` and values point at its elements, so the map must not
    // outlive this call.
    std::unordered_map<std::string_view, const ThreatFeed*> feedsByID;
    for (const ThreatFeed& feed : feeds) feedsByID.emplace(feed.id, &feed);

    // A set, because one feed can match several times: if it lists both "a.example.com" and
    // "example.com", that gives two pieces of evidence but one flagging feed.
    std::unordered_set<std::string> flaggingFeeds;
    for (const auto& [key, hit] : index.lookup(host, ip)) {
        const std::string detail = localizedFormat("%@ listed as %@", {key, unicode::lowercased(title(hit.category))});
        assessment.evidence.push_back({feedSource(hit.feedID, feedsByID), detail, true});
        assessment.categories.insert(hit.category);
        flaggingFeeds.insert(hit.feedID);
    }

    const auto signals = skipHeuristics ? std::vector<ScamHeuristics::Signal>{} : ScamHeuristics::signals(host);
    double total = 0;
    for (const auto& signal : signals) {
        assessment.evidence.push_back({localized("Sentora heuristics"), signal.text, false});
        total += signal.weight;
    }

    // With no listing, weights of 0.5 and 0.6 total 1.1 and give unknown, while 0.7 and 0.6 total
    // 1.3 and give suspicious plus the scam category.
    if (!flaggingFeeds.empty()) {
        assessment.verdict = Verdict::malicious;
        assessment.feedsFlagging = static_cast<int>(flaggingFeeds.size());
    } else if (total < suspiciousWeight) {
        assessment.verdict = signals.empty() ? Verdict::clean : Verdict::unknown;
    } else {
        assessment.verdict = Verdict::suspicious;
        assessment.categories.insert(ThreatCategory::scam);
    }
    return assessment;
}

ThreatAssessment ThreatAssessment::withSafeBrowsing(const ThreatAssessment& base,
                                                    const std::vector<std::string>& threatTypes) {
    if (threatTypes.empty()) return base;
    std::vector<std::string> readable;
    // Copies each type, since the replacement works in place and the category look-up below still
    // needs the underscores.
    for (std::string type : threatTypes) {
        std::ranges::replace(type, '_', ' ');
        readable.push_back(unicode::lowercased(type));
    }
    ThreatAssessment assessment = base;
    assessment.evidence.insert(assessment.evidence.begin(),
                               Evidence{safeBrowsingSource, text::joined(readable, ", "), true});
    assessment.feedsFlagging = base.feedsFlagging + 1;
    for (const auto& type : threatTypes) {
        if (const auto category = safeBrowsingCategory(type)) assessment.categories.insert(*category);
    }
    assessment.verdict = Verdict::malicious;
    return assessment;
}

}  // namespace tolva

std::size_t std::hash<tolva::ThreatAssessment::Evidence>::operator()(
    const tolva::ThreatAssessment::Evidence& evidence) const noexcept {
    return tolva::hashValues(evidence.source, evidence.detail, evidence.fromFeed);
}
