#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentSignal.h"
#include "foundation/Date.h"
#include "json/JSON.h"

namespace tolva {

// What one AI coding agent's traffic usually looks like: the destinations it used and its busiest
// clock hour of upload. It learns silently for three days, then reports destinations it never
// used and hours whose upload is far above its usual peak. A plain value: every operation is
// given the time, and its owner serialises the calls.
struct AgentBaseline {
    struct Destination {
        Date firstSeen;
        Date lastSeen;  // the eviction order
        std::int64_t bytesOut = 0;
        bool approved = false;

        friend bool operator==(const Destination&, const Destination&) = default;
    };

    static constexpr double learningPeriod = 259'200;  // seconds: three days
    static constexpr std::size_t maxDestinations = 4000;
    static constexpr std::int64_t spikeFactor = 4;
    static constexpr std::int64_t spikeFloor = 25'000'000;  // bytes
    static constexpr double hourLength = 3600;

    std::string agentID;
    Date started;
    std::map<std::string, Destination> destinations;
    // The highest total of a closed clock hour that raised no spike; never decreases.
    std::int64_t peakHourlyUpload = 0;
    Date hourStart;  // a whole multiple of an hour since 1970
    std::int64_t hourUpload = 0;
    bool flaggedHour = false;

    AgentBaseline() = default;
    AgentBaseline(std::string agent, Date now);

    // Counts `bytes` sent to `host`; gives at most one new destination, then at most one spike.
    std::vector<AgentSignal> observe(std::string_view host, std::int64_t bytes, Date now);
    // The user trusts `host`'s destination: it counts as known from now on.
    void approve(std::string_view host, Date now);
    // The keys the filter treats as known, sorted; nothing while learning.
    std::optional<std::vector<std::string>> knownDestinations(Date now) const;

    bool isLearning(Date now) const { return now.secondsSince(started) < learningPeriod; }
    // Elapsed part of the learning period, 0 to 1.
    double learningProgress(Date now) const;
    // The upload of one hour that counts as a spike.
    std::int64_t spikeThreshold() const;

    // The key under which an agent's destination is tracked: the lower-cased host without outer
    // dots; address literals stay as they are, names shrink to their registrable domain. The
    // application and the filter must agree on it exactly.
    static std::string destinationKey(std::string_view host);
    // Whether a destination key stands for an address rather than a name.
    static bool isAddressKey(std::string_view key);

    friend bool operator==(const AgentBaseline&, const AgentBaseline&) = default;

private:
    void rollHour(Date now);
    void trimDestinations();
};

TOLVA_JSON_DECLARE_CODING(AgentBaseline::Destination);
TOLVA_JSON_DECLARE_CODING(AgentBaseline);

// Every agent's baseline by agent id, as the application stores them.
using AgentBaselines = std::map<std::string, AgentBaseline>;

}  // namespace tolva
