#pragma once

#include <span>
#include <string>
#include <vector>

#include "connections/TrafficCounters.h"
#include "flow/FlowEvent.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "rules/Rule.h"

namespace sentora {

// What the control centre computes from the model for its cards: the recently blocked
// destinations and their one-click allow rule, and the traffic history's two lines.
namespace PanelContent {

// Recently blocked destinations listed, seconds of traffic history drawn, and its points.
inline constexpr int recentLimit = 4;
inline constexpr std::size_t historySeconds = 90;
inline constexpr int historyPoints = 45;

// The event's host name, else the name resolved for it, else its address.
std::string destination(const tolva::FlowEvent& event);
// One per app and destination: the app's key, "|", the destination.
std::string recentKey(const tolva::FlowEvent& event);
// The newest blocked events, one per key, newest first (events oldest first).
std::vector<tolva::FlowEvent> recentlyBlocked(std::span<const tolva::FlowEvent> events);
// A lasting rule that lets the event's app reach its destination: by name when it has one,
// by address otherwise.
tolva::Rule allowRule(const tolva::FlowEvent& event, tolva::UUID id, tolva::Date now);

struct TrafficSeries {
    std::vector<double> in;
    std::vector<double> out;
};
// The last 90 samples (fewer when fewer exist; oldest first), each way scaled to 0…1 in 45 points.
TrafficSeries trafficSeries(std::span<const RateSample> rates);

}  // namespace PanelContent

}  // namespace sentora
