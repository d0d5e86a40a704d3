#pragma once

#include <cstdint>
#include <optional>

#include "attribution/RecordedProgram.h"
#include "kernel/PacketQueue.h"
#include "kernel/PacketTuple.h"

namespace tolva {

// The process incarnation that owns a flow's socket.
struct FlowOwner {
    std::int32_t pid = 0;
    std::int32_t pidVersion = 0;  // low 32 bits of its start time, as the audit token carries it
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint64_t socketCookie = 0;  // the kernel's id of the socket; 0 when unknown
    // The program the process ran when it connected or sent, where the kernel recorded it.
    std::optional<RecordedProgram> program;

    friend bool operator==(const FlowOwner&, const FlowOwner&) = default;
};

// Finds which process owns the local socket of a queued packet. Asked on the packet path, so an
// answer must never cost a walk over every process of the machine.
class FlowOwners {
public:
    virtual ~FlowOwners() = default;
    virtual std::optional<FlowOwner> owner(const PacketTuple& tuple, QueuedPacket::Hook hook) = 0;
};

}  // namespace tolva
