#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

struct mnl_socket;

namespace tolva {

// Copies of packets that the kernel's log target (NFLOG) sends to one group, in the caller's
// network namespace. Each copy is sent on its own (a queue threshold of one), so a packet's copy
// is here before the packet itself reaches its socket. Copies that did not fit in the socket's
// buffer are lost and counted.
class PacketLog {
public:
    struct Options {
        std::uint16_t group = 0;
        std::uint32_t copyRange = 0xFFFF;  // bytes of each packet, from the IP header on
        int receiveBuffer = 8 << 20;
    };

    static std::expected<std::unique_ptr<PacketLog>, std::string> open(const Options& options);
    ~PacketLog();

    PacketLog(const PacketLog&) = delete;
    PacketLog& operator=(const PacketLog&) = delete;

    int fd() const;

    using CopyHandler = std::function<void(std::span<const std::uint8_t> packet)>;
    // Hands every copy waiting in the socket to `handler`, without waiting for more. Safe from
    // several threads: one drains at a time, in the order the kernel sent the copies.
    // Returns the copies lost since the last call.
    std::uint64_t drain(const CopyHandler& handler);

    std::uint64_t lostCopies() const { return lost_.load(); }

private:
    PacketLog(mnl_socket* socket, std::uint16_t group);

    std::expected<void, std::string> configure(const char* what, std::uint16_t type, const void* payload,
                                               std::size_t length);

    mnl_socket* socket_;
    std::uint16_t group_;
    std::uint32_t portId_;
    std::uint32_t sequence_ = 1;
    std::mutex draining_;
    std::atomic<std::uint64_t> lost_ = 0;
};

}  // namespace tolva
