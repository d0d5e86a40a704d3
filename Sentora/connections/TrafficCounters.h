#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "connections/Heartbeat.h"
#include "connections/HostKey.h"
#include "foundation/Date.h"

namespace sentora {

// Bytes received and sent.
struct ByteCounts {
    std::uint64_t in = 0;
    std::uint64_t out = 0;

    ByteCounts& operator+=(const ByteCounts& other) {
        in += other.in;
        out += other.out;
        return *this;
    }
    friend bool operator==(const ByteCounts&, const ByteCounts&) = default;
};

// One app's, or one app-and-destination's, counts over one minute.
struct MinuteCounters {
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::int64_t flows = 0;
    std::int64_t blocked = 0;

    void addBytes(const ByteCounts& bytes) {
        bytesIn += bytes.in;
        bytesOut += bytes.out;
    }
    friend bool operator==(const MinuteCounters&, const MinuteCounters&) = default;
};

// One minute's counters per app key, and per app and destination.
using AppMinute = std::unordered_map<std::string, MinuteCounters>;
using HostMinute = std::unordered_map<HostKey, MinuteCounters>;

// Smoothed bytes a second, received and sent.
struct LiveRate {
    double in = 0;
    double out = 0;

    friend bool operator==(const LiveRate&, const LiveRate&) = default;
};

// One app's counts since the application started; clearing the Activity page keeps them.
struct AppStats {
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::int64_t flows = 0;
    std::int64_t blocked = 0;
    std::uint64_t peakRateIn = 0;  // most bytes received in one tick
    std::uint64_t peakRateOut = 0;
    std::int64_t closedFlows = 0;  // closed flows whose opening was seen
    double totalDuration = 0;      // seconds, over those flows
    double longest = 0;

    friend bool operator==(const AppStats&, const AppStats&) = default;
};

// The bytes all apps moved between two ticks.
struct RateSample {
    tolva::Date date;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;

    friend bool operator==(const RateSample&, const RateSample&) = default;
};

// What one destination did lately, as intake counts it and the tick turns it into rates.
struct HostActivity {
    ByteCounts second;  // this second's growth; until the tick
    std::int64_t secondBlocked = 0;
    MinuteCounters minute;  // this minute's counts; until the minute is handed on
    bool countedThisMinute = false;
    std::optional<LiveRate> liveRate;    // while the smoothed rate is high enough
    std::optional<Heartbeat> heartbeat;  // while the last minute was not quiet

    bool isIdle() const {
        return second == ByteCounts{} && secondBlocked == 0 && !countedThisMinute && !liveRate && !heartbeat;
    }
};

// What one app did in this second and this minute.
struct AppCounters {
    ByteCounts second;
    bool countedThisSecond = false;
    MinuteCounters minute;
    bool countedThisMinute = false;
};

}  // namespace sentora
