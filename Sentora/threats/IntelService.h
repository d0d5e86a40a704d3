#pragma once

#include <optional>
#include <string>

#include "risk/RiskReport.h"
#include "threats/ThreatAssessment.h"

namespace sentora {

struct HostSummary;

// Threat feeds, vulnerability look-ups and the threat lists sent to the filter.
class IntelService {
public:
    virtual ~IntelService() = default;

    // Loads the cached threat data and starts its own refresh.
    virtual void start() = 0;

    // What the feeds say of a destination by its name and address. A service that knows no feed
    // judges nothing: unknown.
    virtual tolva::ThreatAssessment assess(const std::optional<std::string>& name, const std::string& ip) {
        (void)name;
        (void)ip;
        return {.verdict = tolva::ThreatAssessment::Verdict::unknown};
    }
    // How risky one app's traffic to one destination looks; low while nothing is known.
    virtual tolva::RiskReport hostStats(const HostSummary& summary) {
        (void)summary;
        return {};
    }
};

}  // namespace sentora
