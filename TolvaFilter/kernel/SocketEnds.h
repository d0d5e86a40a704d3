#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "kernel/PacketTuple.h"

struct socket_bytes;

namespace tolva {

// What each TCP socket moved, as the kernel's TCP stack counted it when the socket closed: the
// payload both ways, without headers or retransmissions. A BPF program attached at the root of
// the control-group tree (bpf/SocketBytes.bpf.c) records every socket of the machine as it
// closes, by network namespace and addresses; this namespace's filter takes its own flows' ends.
class SocketEnds {
public:
    struct Payload {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;

        friend bool operator==(const Payload&, const Payload&) = default;
    };

    // An error when the kernel refuses the program (no BPF, no privileges, no cgroup v2).
    static std::expected<std::unique_ptr<SocketEnds>, std::string> load();
    ~SocketEnds();

    SocketEnds(const SocketEnds&) = delete;
    SocketEnds& operator=(const SocketEnds&) = delete;

    // The payload of the closed TCP socket of the flow that started as `original` (`outbound`
    // when this machine opened it), taken out of the record; none until the socket has closed,
    // or when it closed before the program was there. A record of a socket that closed before
    // `notBefore` (on the monotonic clock) is an earlier socket's with the same ends: dropped.
    std::optional<Payload> take(const PacketTuple& original, bool outbound, std::chrono::nanoseconds notBefore);

    // The payload from the counts the kernel keeps for a TCP socket: `received` holds the other
    // end's FIN once it came (`finReceived`), `acked` this end's SYN when it opened the
    // connection and its FIN once acknowledged, which the TCP state the socket closed from (as
    // in <netinet/tcp.h>) tells.
    static Payload payload(std::uint64_t received, std::uint64_t acked, bool opened, bool finReceived, int closedFrom);

private:
    SocketEnds(socket_bytes* programs, std::uint64_t netns) : programs_(programs), netns_(netns) {}

    socket_bytes* programs_;
    std::uint64_t netns_;  // the cookie of this process's network namespace
};

}  // namespace tolva
