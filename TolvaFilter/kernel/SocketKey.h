#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "kernel/PacketTuple.h"

namespace tolva {

// A TCP socket named by its network namespace and its two ends: the key under which BPF programs
// note what they saw of a socket (struct socket_key in bpf/SocketKey.h, which this must match).
struct SocketKey {
    std::uint64_t netns;
    std::uint8_t family;
    std::uint8_t unused[3];
    std::uint16_t localPort;  // host byte order
    std::uint16_t remotePort;
    std::uint8_t local[16];  // an IPv4 address fills the first 4 bytes
    std::uint8_t remote[16];
};
static_assert(sizeof(SocketKey) == 48, "laid out as the BPF programs' key, without padding");

// The key of the local socket of a flow that started as `tuple` (`outbound` when this machine
// opened it), in the network namespace whose cookie is `netns`.
SocketKey socketKey(const PacketTuple& tuple, bool outbound, std::uint64_t netns);

// The cookie of the network namespace of `socket`.
std::expected<std::uint64_t, std::string> namespaceCookie(int socket);

// The cookie of the caller's network namespace.
std::expected<std::uint64_t, std::string> namespaceCookie();

}  // namespace tolva
