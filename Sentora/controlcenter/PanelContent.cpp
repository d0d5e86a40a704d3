/*
 * Picks and shapes what the panel's cards show: which blocked events to list, the name of their
 * destination, the rule that allows one, and the two lines of the traffic chart. These are
 * functions without state; choosing the events and scaling the series is left to MenuBarSummary.
 */
#include "controlcenter/PanelContent.h"

#include <algorithm>

#include "wording/MenuBarSummary.h"

namespace sentora::PanelContent {

std::string destination(const tolva::FlowEvent& event) {
    const auto& host = event.host();
    return host ? *host : event.remoteIP;
}

std::string recentKey(const tolva::FlowEvent& event) { return event.app.appKey() + "|" + destination(event); }

std::vector<tolva::FlowEvent> recentlyBlocked(std::span<const tolva::FlowEvent> events) {
    return tolva::MenuBarSummary::recentHosts(events, recentLimit);
}

tolva::Rule allowRule(const tolva::FlowEvent& event, tolva::UUID id, tolva::Date now) {
    const auto& host = event.host();
    // With no port and any protocol, the rule covers more than the single connection that was
    // blocked.
    return {
        .id = id,
        .app = event.app,
        .direction = tolva::Direction::outbound,
        .remote = host ? tolva::RemoteMatcher::host(*host) : tolva::RemoteMatcher::ip(event.remoteIP),
        .port = std::nullopt,
        .proto = tolva::NetProto::any,
        .action = tolva::Action::allow,
        .lifetime = tolva::Lifetime::forever(),
        .enabled = true,
        .createdAt = now,
    };
}

TrafficSeries trafficSeries(std::span<const RateSample> rates) {
    // last() must not be asked for more than there is: 30 samples give all 30, 200 give the newest
    // 90.
    const auto recent = rates.last(std::min(rates.size(), historySeconds));
    std::vector<std::uint64_t> in;
    std::vector<std::uint64_t> out;
    in.reserve(recent.size());
    out.reserve(recent.size());
    for (const auto& sample : recent) {
        in.push_back(sample.bytesIn);
        out.push_back(sample.bytesOut);
    }
    return {tolva::MenuBarSummary::activitySeries(in, historyPoints),
            tolva::MenuBarSummary::activitySeries(out, historyPoints)};
}

}  // namespace sentora::PanelContent
