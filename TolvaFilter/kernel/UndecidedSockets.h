#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kernel/PacketTuple.h"

struct undecided_sockets;

namespace tolva {

// The sockets whose outbound datagrams the filter has decided, each for one remote end, kept in
// the kernel where the rules' match programs read them (bpf/UndecidedSockets.bpf.c): a datagram
// of any other socket goes to the queue, whatever connection tracking says of it. So a new
// socket that reuses the addresses and ports of a live entry is decided as the new flow it is,
// and a decided flow's later datagrams never come back to the queue. The connect programs decide
// sockets here too, datagram or connection, from verdicts the filter decided before; the match
// programs report each such flow as its first packet passes.
class UndecidedSockets {
public:
    // Where the rule tool finds the match programs while the rules are written: one for
    // datagrams that connection tracking calls new (those of no socket match too), one for the
    // others, and one that counts the copies the log rule makes.
    struct Pins {
        std::string newOrOrphan;
        std::string established;
        std::string copyCounted;
    };

    // An error when the kernel refuses the programs (no BPF, no privileges).
    static std::expected<std::unique_ptr<UndecidedSockets>, std::string> load();
    ~UndecidedSockets();

    UndecidedSockets(const UndecidedSockets&) = delete;
    UndecidedSockets& operator=(const UndecidedSockets&) = delete;

    // The datagrams of socket `cookie` to the remote end of the outbound `tuple` are decided.
    void decide(std::uint64_t cookie, const PacketTuple& tuple);
    // The cookie of the socket that sent the outbound datagram that started `tuple`'s flow, also
    // when that socket is gone.
    std::optional<std::uint64_t> sender(const PacketTuple& tuple) const;

    // The decided sockets, the ring of flows answered without the queue and the flag that its
    // reader sleeps, which the connect programs share (ConnectRecords, VerdictCache).
    int decidedDescriptor() const;
    int answersDescriptor() const;
    int sleepingDescriptor() const;
    // What the kernel counts the ring as taking.
    std::uint64_t memoryBytes() const;
    // How many copies the log rules have made since the programs loaded; none when the count
    // cannot be read.
    std::optional<std::uint64_t> copiesMade() const;

    // Where the service manager mounts the machine's BPF file system.
    static constexpr const char* machineFileSystem = "/sys/fs/bpf";

    // Runs `write` (which writes the rules) while the programs are pinned: in a folder of their
    // own in the machine's BPF file system, else in a file system mounted for that moment; both
    // are gone again after it.
    std::expected<void, std::string> whilePinned(
        const std::function<std::expected<void, std::string>(const Pins& pins)>& write) const;

private:
    std::expected<void, std::string> pinnedIn(
        const std::string& folder,
        const std::function<std::expected<void, std::string>(const Pins& pins)>& write) const;

    UndecidedSockets(undecided_sockets* programs, const std::uint64_t* copiesMade)
        : programs_(programs), copiesMade_(copiesMade) {}

    undecided_sockets* programs_;
    const std::uint64_t* copiesMade_;  // mapped from the kernel's count; null: not mapped
};

}  // namespace tolva
