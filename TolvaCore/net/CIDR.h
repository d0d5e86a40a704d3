#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/IPAddress.h"

namespace tolva {

// An address range: a network address whose bits beyond the prefix are zero.
struct CIDR {
    IPAddress network;
    int prefixLength = 0;  // 0–32 for v4, 0–128 for v6

    // "10.1.2.3/24" gives 10.1.2.0/24; a bare address is a range of one. An IPv4-mapped IPv6
    // text counts the 96 bits of the mapping: ::ffff:10.0.0.0/104 is 10.0.0.0/8.
    static std::optional<CIDR> parse(std::string_view text);
    // The address's bytes with every bit beyond `prefixLength` cleared.
    static IPAddress maskNetwork(const IPAddress& address, int prefixLength);

    // Network text, "/", prefix length (also for a full-width prefix).
    std::string description() const;
    bool contains(const IPAddress& address) const;

    friend bool operator==(const CIDR&, const CIDR&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::CIDR> {
    std::size_t operator()(const tolva::CIDR& range) const noexcept;
};
