#pragma once

#include "connections/HostSummary.h"
#include "risk/RiskReport.h"

namespace sentora {

// One destination worth the user's attention: its summary and what the risk scoring makes of it.
struct Finding {
    HostSummary host;
    tolva::RiskReport report;

    friend bool operator==(const Finding&, const Finding&) = default;
};

}  // namespace sentora
