#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "connections/TrafficCounters.h"
#include "foundation/Date.h"

namespace tolva {
class GeoResolver;
struct FlowEvent;
}  // namespace tolva

namespace sentora {

// The live picture of which app talks to which destination, fed with the filter's events and
// rolled up once a minute.
class ConnectionStore {
public:
    using AppMinute = std::unordered_map<std::string, MinuteCounters>;
    using HostMinute = std::unordered_map<HostKey, MinuteCounters>;
    // The finished minute's start and its counters.
    using MinuteHandler = std::function<void(tolva::Date, const AppMinute&)>;
    using HostMinuteHandler = std::function<void(tolva::Date, const HostMinute&)>;

    virtual ~ConnectionStore() = default;

    virtual void ingest(std::span<const tolva::FlowEvent> events) = 0;
    // Once a second: rates and counters; on a new minute, the finished minute's handlers.
    virtual void tickSecond(tolva::Date now) = 0;
    // Moves the rates gathered while not publishing live into the published list.
    virtual void flushPendingRates() = 0;
    virtual bool publishLive() const = 0;
    virtual void setPublishLive(bool live) = 0;
    virtual void setReverseLookupsEnabled(bool enabled) = 0;
    // Locates every destination again (after new location databases).
    virtual void refreshGeo() = 0;

    virtual std::optional<HostSummary> hostSummary(const HostKey& key) const = 0;
    virtual const tolva::GeoResolver& geo() const = 0;

    MinuteHandler onMinute;
    HostMinuteHandler onMinuteHosts;
};

}  // namespace sentora
