#pragma once

#include "risk/ConnectionContext.h"
#include "risk/RiskReport.h"

// Turns what is known about one app talking to one destination into an explained risk score:
// feed listings and name heuristics, the kind of network, open proxies, recognised companies,
// the app's signature and known-exploited flaws, the port, upload volume, novelty, geography,
// time of day and clipboard timing, each a weighted factor citing its framework entries.
namespace tolva::RiskCorrelator {

// The raw score of a context without any factor.
inline constexpr double offset = -2.6;

// A pure function of the context; never fails.
RiskReport assess(const ConnectionContext& context);

}  // namespace tolva::RiskCorrelator
