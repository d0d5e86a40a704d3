#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "attribution/RecordedProgram.h"

// The records the BPF programs keep in their maps and rings, laid out as they write them
// (bpf/ProgramFile.h, bpf/FlowAnswers.h, bpf/ConnectOwners.bpf.c), and what they say.
namespace tolva::bpf {

struct ProgramFile {
    std::uint64_t inode;
    std::uint32_t device;
    std::uint32_t generation;
    std::int64_t size;
    std::int64_t modifiedSeconds;
    std::int64_t changedSeconds;
    std::uint32_t modifiedNanoseconds;
    std::uint32_t changedNanoseconds;
    std::uint32_t mountNamespace;
    std::uint32_t unused;
};

struct TaskRecord {
    std::uint64_t startTime;  // nanoseconds since boot; 0: not read
    ProgramFile program;      // inode 0: not read
};

struct ConnectOwner {
    std::uint32_t tgid;
    std::uint32_t uid;
    std::uint32_t gid;
    std::uint32_t unused;
    TaskRecord task;
};

struct DecidedKey {
    std::uint64_t cookie;
    std::array<std::uint8_t, 16> remote;
    std::uint16_t port;  // network byte order
    std::uint16_t unused1;
    std::uint32_t unused2;
};

struct DecidedSocket {
    std::uint8_t answered;
    std::array<std::uint8_t, 3> unused;
    std::uint32_t reported;
    std::array<std::uint8_t, 16> rule;
};

struct VerdictKey {
    std::uint64_t netns;
    ProgramFile program;
    std::uint8_t protocol;
    std::uint8_t family;  // 4 or 6
    std::uint16_t port;   // network byte order
    std::uint32_t unused;
    std::array<std::uint8_t, 16> remote;
};

struct CachedVerdict {
    std::uint32_t generation;
    std::uint8_t allowed;
    std::array<std::uint8_t, 3> unused;
    std::array<std::uint8_t, 16> rule;
};

struct FlowAnswer {
    std::uint64_t cookie;
    std::uint8_t allowed;
    std::uint8_t protocol;
    std::uint8_t family;
    std::uint8_t unused;
    std::uint16_t localPort;  // network byte order
    std::uint16_t remotePort;
    std::array<std::uint8_t, 16> local;
    std::array<std::uint8_t, 16> remote;
    std::array<std::uint8_t, 16> rule;
    std::uint32_t tgid;
    std::uint32_t uid;
    std::uint32_t gid;
    std::uint32_t unused2;
    TaskRecord task;
    std::uint64_t at;  // nanoseconds of the monotonic clock
};

static_assert(sizeof(ProgramFile) == 56 && sizeof(TaskRecord) == 64 && sizeof(ConnectOwner) == 80);
static_assert(sizeof(DecidedKey) == 32 && sizeof(DecidedSocket) == 24);
static_assert(sizeof(VerdictKey) == 88 && sizeof(CachedVerdict) == 24 && sizeof(FlowAnswer) == 152);

// The version /proc gives the process (the low 32 bits of its start in clock ticks since boot).
std::optional<std::int32_t> versionOf(const TaskRecord& task);
std::optional<RecordedProgram> programOf(const TaskRecord& task);
// The file record `program` was made from (programOf's inverse).
ProgramFile fileOf(const RecordedProgram& program);

// What the kernel counts a map (or ring) of this process as taking; 0 when it says nothing.
std::uint64_t memoryOf(int mapDescriptor);

}  // namespace tolva::bpf
