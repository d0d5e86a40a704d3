#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "foundation/Hashing.h"
#include "net/NetworkTypes.h"

namespace sentora {

// One app's, or one app-and-destination's, counts over one minute.
struct MinuteCounters {
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::int64_t flows = 0;
    std::int64_t blocked = 0;

    friend bool operator==(const MinuteCounters&, const MinuteCounters&) = default;
};

// One app talking to one destination (a host name, or the address text when no name is known).
struct HostKey {
    std::string appKey;
    std::string remote;

    friend bool operator==(const HostKey&, const HostKey&) = default;
};

// What the connection store knows of a destination that the roll-ups read.
struct HostSummary {
    std::optional<std::string> host;
    std::string ip;
    std::uint16_t port = 0;
    tolva::NetProto proto = tolva::NetProto::tcp;
};

}  // namespace sentora

template <>
struct std::hash<sentora::HostKey> {
    std::size_t operator()(const sentora::HostKey& key) const noexcept {
        return tolva::hashValues(key.appKey, key.remote);
    }
};
