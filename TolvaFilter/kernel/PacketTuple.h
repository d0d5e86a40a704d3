#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tolva {

// The five values that name a flow in the packets the kernel queues: family, protocol, and the
// two ends as the packet travels (source first). Pending and decided flows are keyed by it,
// since a held connection has no conntrack id yet.
struct PacketTuple {
    enum class Family : std::uint8_t { ipv4 = 4, ipv6 = 6 };

    Family family = Family::ipv4;
    std::uint8_t protocol = 0;  // 6 TCP, 17 UDP, 136 UDP-Lite, 1 and 58 ICMP echo
    // For an ICMP echo request, the source "port" is the echo's identifier (the ping socket's
    // port, as connection tracking keys it) and the destination port 0.
    std::array<std::uint8_t, 16> source{};  // IPv4 in the first four bytes
    std::array<std::uint8_t, 16> destination{};
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;

    std::string sourceAddress() const;
    std::string destinationAddress() const;

    // The tuple of a TCP, UDP or UDP-Lite packet, or of an ICMP echo request, that starts with
    // its IP header; nothing for other protocols and other ICMP messages, IPv6 extension headers
    // other than none, fragments past the first and short packets.
    static std::optional<PacketTuple> parse(std::span<const std::uint8_t> packet);

    // The tuple and where the transport header starts in the packet.
    struct Located;
    static std::optional<Located> locate(std::span<const std::uint8_t> packet);

    // The same flow seen from the other end: the two ends swapped.
    PacketTuple reversed() const;

    friend bool operator==(const PacketTuple&, const PacketTuple&) = default;
};

struct PacketTuple::Located {
    PacketTuple tuple;
    std::size_t transportOffset = 0;
};

struct PacketTupleHash {
    std::size_t operator()(const PacketTuple& tuple) const;
};

}  // namespace tolva
