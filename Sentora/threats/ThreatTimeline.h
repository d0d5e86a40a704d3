#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "connections/HostSummary.h"
#include "foundation/Date.h"
#include "locale/Locale.h"
#include "risk/RiskReport.h"

namespace sentora {

// A flagged destination's story in four steps: the app first online, the first contact, the
// warning signs, and what happened in the end.
namespace ThreatTimeline {

// Warning signs a story lists at most.
inline constexpr std::size_t maxBullets = 4;

struct Step {
    int id = 0;
    std::string symbol;
    // A colour of the theme by name: "textSecondary", "lavender", "amber", "red" or "green".
    std::string color;
    std::string title;
    std::optional<std::string> detail;
    std::vector<std::string> bullets;
    std::optional<tolva::Date> time;

    friend bool operator==(const Step&, const Step&) = default;
};

// The four steps, in order. `live` are the connection store's summaries now; `blockedBy` is the
// rule store's "Blocked by …" text for the host's last rule, when it has one.
std::vector<Step> steps(const HostSummary& host, const tolva::RiskReport& report, std::span<const HostSummary> live,
                        const std::optional<std::string>& blockedBy, const tolva::Locale& locale);

}  // namespace ThreatTimeline
}  // namespace sentora
