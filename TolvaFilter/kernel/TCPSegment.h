#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kernel/PacketTuple.h"

namespace tolva {

// What the filter reads of a queued TCP segment to rebuild a connection's byte stream: its
// tuple, sequence number, flags and the payload the queue copied.
struct TCPSegment {
    static constexpr std::uint8_t syn = 0x02;

    PacketTuple tuple;
    std::uint32_t sequence = 0;
    std::uint8_t flags = 0;
    std::span<const std::uint8_t> payload;

    // Nothing for what is not a whole TCP header after an IPv4 or IPv6 header (without extension
    // headers). The payload ends at the IP length, or at the end of the copy when that is shorter.
    static std::optional<TCPSegment> parse(std::span<const std::uint8_t> packet);
};

// The payload of a queued UDP datagram: nothing for what is not a whole UDP header after an IP
// header; it ends at the UDP length, or at the end of the copy when that is shorter.
std::optional<std::span<const std::uint8_t>> udpPayload(std::span<const std::uint8_t> packet);

}  // namespace tolva
