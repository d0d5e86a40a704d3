#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "kernel/PacketTuple.h"

namespace tolva {

// The ping socket (an ICMP datagram socket, which any user in the system's ping group range may
// open) that sent an echo request: the kernel's socket tables give no answer for these, its list
// in /proc/<thread>/net/icmp or icmp6 does. The socket's port is the echo's identifier.
struct PingSocket {
    std::uint64_t inode = 0;
    std::uint32_t uid = 0;

    // The socket of the echo request `tuple` in `table`, the text of such a list.
    static std::optional<PingSocket> find(std::string_view table, const PacketTuple& tuple);
    // The same from the list of the calling thread's network namespace under `procRoot`.
    static std::optional<PingSocket> lookUp(const std::filesystem::path& procRoot, const PacketTuple& tuple);
};

}  // namespace tolva
