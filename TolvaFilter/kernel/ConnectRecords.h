#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "attribution/RecordedProgram.h"
#include "foundation/UUID.h"
#include "kernel/PacketTuple.h"

struct connect_owners;

namespace tolva {

class UndecidedSockets;
namespace bpf {
struct TaskRecord;
}

// The process behind each socket's connect (TCP and connected UDP) and each send of an
// unconnected UDP socket, recorded in the kernel by BPF programs attached at the root of the
// control-group tree, so every process of the machine passes them. Keyed by the socket's cookie.
// A TCP connect is also recorded under the socket's namespace and ends, so the owner of a queued
// SYN is found from the packet alone. The programs leave with this object (they hang on links it
// owns), also when the process dies. Where the kernel lets them read tasks, the programs also
// record the process's start and the program it runs at that moment, so a flow is judged by
// the program that made it, whatever its process runs or whether it runs when the flow is seen.
class ConnectRecords {
public:
    struct Owner {
        std::int32_t tgid = 0;
        std::uint32_t uid = 0;
        std::uint32_t gid = 0;
        // Where tasks are read: the process's version (AuditToken) and its program.
        std::optional<std::int32_t> version;
        std::optional<RecordedProgram> program;
    };

    // An error when the kernel refuses the programs (no BPF, no privileges, no cgroup v2). The
    // root is taken from a mounted cgroup v2 tree; where none is mounted, one is mounted for a
    // moment to open its root and detached at once. Where the programs may not read tasks
    // (without CAP_PERFMON, or a kernel whose task structures they cannot find), they load
    // without those reads: `readsPrograms()` says which. With `sockets`, the programs answer
    // the verdicts kept for them (`answer`), through its sockets and ring.
    static std::expected<std::unique_ptr<ConnectRecords>, std::string> load(const UndecidedSockets* sockets = nullptr);
    ~ConnectRecords();

    // Whether the records name the process's start and program.
    bool readsPrograms() const { return readsPrograms_; }
    // Whether they answer verdicts: they read programs, and share the match programs' sockets.
    bool answersVerdicts() const { return readsPrograms_ && sharesSockets_; }

    // A destination whose verdict the programs answer at the connect or send: for one program, in
    // one network namespace.
    struct VerdictKey {
        std::uint64_t netns = 0;
        RecordedProgram program;
        std::uint8_t protocol = 0;
        PacketTuple::Family family = PacketTuple::Family::ipv4;
        std::uint16_t port = 0;                 // host byte order
        std::array<std::uint8_t, 16> remote{};  // IPv4 in the first four bytes

        friend bool operator==(const VerdictKey&, const VerdictKey&) = default;
    };
    // The most verdicts kept; past it the oldest give way.
    static constexpr std::size_t verdictCapacity = 16384;

    // Answers flows to `key` with `allowed` (for `rule`) while the filter's decisions stay in
    // `generation`; false when the kernel would not keep it.
    bool answer(const VerdictKey& key, bool allowed, const std::optional<UUID>& rule, std::uint32_t generation) const;
    void forget(const VerdictKey& key) const;
    // The generation of the filter's decisions now; 0: answer nothing.
    void setGeneration(std::uint32_t generation) const;
    // What the kernel counts the verdicts as taking.
    std::uint64_t verdictMemory() const;

    // The owner a record names.
    static Owner ownerOf(std::uint32_t tgid, std::uint32_t uid, std::uint32_t gid, const bpf::TaskRecord& task);

    ConnectRecords(const ConnectRecords&) = delete;
    ConnectRecords& operator=(const ConnectRecords&) = delete;

    std::optional<Owner> owner(std::uint64_t socketCookie) const;

    struct Connect {
        Owner owner;
        std::uint64_t socketCookie = 0;
    };
    // The process that connected the TCP socket whose SYN, sent from the network namespace with
    // the cookie `netns`, is `syn`. Taken out: a record answers one SYN, so a packet that never
    // passed a connect (a raw socket's) cannot borrow an earlier socket's owner.
    std::optional<Connect> takeConnect(const PacketTuple& syn, std::uint64_t netns) const;

private:
    ConnectRecords(connect_owners* programs, bool readsPrograms, bool sharesSockets)
        : programs_(programs), readsPrograms_(readsPrograms), sharesSockets_(sharesSockets) {}

    connect_owners* programs_;
    const bool readsPrograms_;
    const bool sharesSockets_;
};

}  // namespace tolva
