#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/RawValue.h"
#include "threats/ThreatCategory.h"
#include "threats/ThreatFeed.h"
#include "threats/ThreatIndex.h"

namespace tolva {

// The verdict on one destination and the evidence behind it: which feeds list it and as what,
// which name heuristics fired, and what Safe Browsing reported.
struct ThreatAssessment {
    // Ordered: clean < unknown < suspicious < malicious.
    enum class Verdict { clean, unknown, suspicious, malicious };

    struct Evidence {
        std::string source;  // a feed's name and publisher, "Google Safe Browsing" or our heuristics
        std::string detail;
        bool fromFeed = false;  // false only for heuristics
        friend bool operator==(const Evidence&, const Evidence&) = default;
    };

    Verdict verdict = Verdict::clean;
    std::vector<Evidence> evidence;
    std::set<ThreatCategory> categories;
    int feedsChecked = 0;
    int feedsFlagging = 0;  // distinct sources that list the destination

    // The assessment from the index and, unless `skipHeuristics` (a recognised company), the
    // name heuristics. `feeds` are the feeds whose listings count; their ids are unique.
    static ThreatAssessment combine(const std::optional<std::string>& host, const std::optional<std::string>& ip,
                                    const ThreatIndex& index, const std::vector<ThreatFeed>& feeds,
                                    bool skipHeuristics);

    // `base` with the Safe Browsing threat types reported for its host ("MALWARE",
    // "SOCIAL_ENGINEERING", ...) folded in: one more flagging source, and malicious. No types:
    // `base` unchanged.
    static ThreatAssessment withSafeBrowsing(const ThreatAssessment& base, const std::vector<std::string>& threatTypes);

    friend bool operator==(const ThreatAssessment&, const ThreatAssessment&) = default;
};

template <>
inline constexpr auto enumCases<ThreatAssessment::Verdict> = std::to_array<EnumCase<ThreatAssessment::Verdict>>({
    {ThreatAssessment::Verdict::clean, "clean"},
    {ThreatAssessment::Verdict::unknown, "unknown"},
    {ThreatAssessment::Verdict::suspicious, "suspicious"},
    {ThreatAssessment::Verdict::malicious, "malicious"},
});

}  // namespace tolva

template <>
struct std::hash<tolva::ThreatAssessment::Evidence> {
    std::size_t operator()(const tolva::ThreatAssessment::Evidence& evidence) const noexcept;
};
