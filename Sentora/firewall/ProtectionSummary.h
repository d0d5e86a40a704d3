#pragma once

#include <string>

#include "connections/HostLists.h"
#include "rules/AppSettings.h"
#include "score/SecurityScore.h"
#include "settings/FilterSettings.h"

// What the dashboard, the main window and the menu-bar panel say of the protection, from the
// settings records and what the connection store counted.
namespace sentora::ProtectionSummary {

// The mascot picture for the mode: the kill switch first, then the security level, then the
// autopilot at level home.
std::string mascot(const tolva::FilterSettings& filter, const AppSettings& app);
// The dashboard's mascot: at level home with the kill switch off it also shows whether the
// firewall is on; otherwise `mascot`.
std::string statusMascot(const tolva::FilterSettings& filter, const AppSettings& app);

// What the security score weighs. `prerequisitesOk`: the filter service is active and the content
// filter on. The assistant counts as unavailable, so its points are always counted.
tolva::SecurityScore::Inputs scoreInputs(bool prerequisitesOk, const tolva::FilterSettings& filter,
                                         const AppSettings& app, const HostLists::HostTotals& totals, bool aiReady);

}  // namespace sentora::ProtectionSummary
