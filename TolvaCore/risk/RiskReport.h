#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/RawValue.h"
#include "risk/FrameworkRef.h"

namespace tolva {

// The risk correlator's verdict on one app talking to one destination: a score from 0 to 100,
// its band, and the weighted factors that produced it. Held in memory only.
struct RiskReport {
    enum class Level { low, elevated, high, critical };

    struct Factor {
        std::string id;     // "feed", "tor", "heur-" + a heuristic's sentence, ...
        std::string text;   // the localized sentence shown to the user
        double points = 0;  // added to the raw score; negative points lower it
        std::vector<FrameworkRef> refs;
        friend bool operator==(const Factor&, const Factor&) = default;
    };

    int score = 0;
    Level level = Level::low;
    std::vector<Factor> factors;  // highest points first

    // The texts of the first three factors that raise the risk, joined with " · ".
    std::string topReasons() const;

    // The sentence that heads a report on a threat card: the text of the factor with the most
    // points above zero (the first of equals), else the level's title.
    static std::string headline(Level level, const std::vector<Factor>& factors);

    friend bool operator==(const RiskReport&, const RiskReport&) = default;
};

template <>
inline constexpr auto enumCases<RiskReport::Level> = std::to_array<EnumCase<RiskReport::Level>>({
    {RiskReport::Level::low, "low"},
    {RiskReport::Level::elevated, "elevated"},
    {RiskReport::Level::high, "high"},
    {RiskReport::Level::critical, "critical"},
});

// The band's user-visible title ("Suspicious combination"), localized.
std::string title(RiskReport::Level level);

}  // namespace tolva
