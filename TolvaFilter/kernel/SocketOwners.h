#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "ExecutedPrograms.h"
#include "ProcessCode.h"
#include "kernel/ConnectRecords.h"
#include "kernel/FlowOwners.h"
#include "kernel/ProcessVersions.h"
#include "kernel/UndecidedSockets.h"

namespace tolva {

// The local socket of a packet as the kernel's socket tables describe it.
struct SocketIdentity {
    std::uint64_t inode = 0;
    std::uint32_t uid = 0;
    std::uint64_t cookie = 0;
};

// Asks the kernel's socket tables (inet_diag) for the one socket of a 5-tuple through
// `diagSocket` (a NETLINK_SOCK_DIAG socket: its network namespace is the one asked), with a
// `sequence` number that tells its answer from any left over. Connected and unconnected UDP
// sockets and listeners are found too.
std::optional<SocketIdentity> lookUpSocket(int diagSocket, std::uint32_t sequence, const PacketTuple& tuple,
                                           QueuedPacket::Hook hook);

// Aborts the local TCP socket that sent an outbound packet (SOCK_DESTROY): the program's calls
// fail at once and the far end is reset, so neither is left half-open. False when the kernel
// cannot (no such socket, or no destroy support).
bool abortSocket(const PacketTuple& tuple);

// Who owns a flow: an outbound TCP flow's SYN by the BPF record of its connect, found by the
// packet's addresses alone; otherwise the socket from inet_diag (a ping's from the kernel's list
// of ping sockets), then the process that connected it as the BPF
// connect records name it; when they do not (no BPF, an inbound flow to a listener, a socket that
// connected before the records began), the process holding that socket found in /proc — first
// where it was last seen (processes that opened sockets lately), then the other processes of the
// socket's user: those whose number of open descriptors changed since they were last read before
// those that did not (a new socket is a new descriptor, and an old process with many quiet
// neighbours is found without reading theirs), newest first within each, stopping at the first
// holder. A socket found once is remembered, checked again by one link read. The socket tables
// are asked in the network namespace of the first thread that asks for an owner.
class SocketOwners final : public FlowOwners {
public:
    // With `sockets` and `executed`, an outbound datagram whose socket is gone (its program sent
    // it and exited) is charged to the process that sent it, as the kernel noted it at the send
    // and at that process's exec.
    // It keeps at most `processHandles` descriptors of the processes the records name.
    explicit SocketOwners(std::shared_ptr<const ConnectRecords> records = nullptr,
                          std::filesystem::path procRoot = "/proc",
                          std::shared_ptr<const UndecidedSockets> sockets = nullptr,
                          std::shared_ptr<const platform::ExecutedPrograms> executed = nullptr,
                          std::size_t processHandles = ProcessVersions::defaultCapacity);
    ~SocketOwners() override;

    std::optional<FlowOwner> owner(const PacketTuple& tuple, QueuedPacket::Hook hook) override;

    // The process holding socket `inode` that belongs to `uid`, from /proc.
    std::optional<pid_t> holder(std::uint64_t inode, std::uint32_t uid);

    struct Counters {
        std::uint64_t fromRecords = 0;   // answered by the BPF connect records
        std::uint64_t fromConnects = 0;  // of those, by a TCP connect's record, without inet_diag
        std::uint64_t fromProc = 0;      // answered by the /proc search
    };
    Counters counters() const;

private:
    struct Place {
        pid_t pid;
        int fd;
    };

    std::optional<SocketIdentity> pingSocket(const PacketTuple& tuple) const;
    std::optional<FlowOwner> recordedOwner(std::uint64_t cookie);
    std::optional<FlowOwner> versioned(const ConnectRecords::Owner& recorded, std::uint64_t cookie);
    bool holds(const Place& place, std::uint64_t inode) const;
    std::optional<int> socketFd(pid_t pid, std::uint64_t inode);
    void remember(std::uint64_t inode, Place place);

    const std::shared_ptr<const ConnectRecords> records_;
    const std::shared_ptr<const UndecidedSockets> sockets_;
    const std::shared_ptr<const platform::ExecutedPrograms> executed_;
    std::filesystem::path procRoot_;
    platform::LinuxProcessCode processes_;
    std::mutex lookUpMutex_;  // guards the three below
    int diagSocket_ = -1;     // opened by the first look-up, kept for every later one
    std::uint32_t diagSequence_ = 0;
    std::optional<std::uint64_t> netns_;  // the cookie of the diag socket's network namespace
    ProcessVersions versions_;
    mutable std::mutex mutex_;
    Counters counters_;
    std::unordered_map<std::uint64_t, Place> places_;    // socket inode → where it was found
    std::deque<pid_t> recent_;                           // owners of recent flows, newest first
    std::unordered_map<pid_t, off_t> descriptorCounts_;  // as each process's were last read
};

}  // namespace tolva
