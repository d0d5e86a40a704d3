/*
 * Loads the connect programs, attaches them to the control-group root, and then works as the
 * filter's side of their maps. owner and takeConnect read what was recorded about a connecting
 * process, while answer, forget and setGeneration write what the maps of verdicts hold. Every one
 * of these goes through programs_, which the object owns from load until its destructor.
 */
#include "kernel/ConnectRecords.h"

#include <arpa/inet.h>
#include <bpf/bpf.h>
#include <bpf/libbpf.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "ConnectOwners.skel.h"
#include "kernel/BPFRecords.h"
#include "kernel/CgroupRoot.h"
#include "kernel/SocketKey.h"
#include "kernel/UndecidedSockets.h"

namespace tolva {
namespace {

// The value of the `connects` map as raw bytes, so the order and sizes of the fields have to match
// what the program writes. libbpf refuses a lookup whose value size differs from the map's.
struct RecordedConnect {
    bpf::ConnectOwner owner;
    std::uint64_t cookie;
};

// The programs loaded, reading tasks when `readTasks` is set, sharing the maps of `sockets`
// when given; null when the kernel refuses them.
connect_owners* loadPrograms(bool readTasks, const UndecidedSockets* sockets) {
    auto* programs = connect_owners__open();
    if (!programs) return nullptr;
    // Constants can be set only between open and load, because loading freezes them. That is why
    // each attempt opens the programs anew.
    programs->rodata->reads_tasks = readTasks ? 1 : 0;
    // Maps have to be replaced before the load as well, or it would create separate ones and the
    // programs would not share entries with `sockets`. The first failure skips the remaining maps
    // and gives up the load.
    const bool shared =
        !sockets || (bpf_map__reuse_fd(programs->maps.decided, sockets->decidedDescriptor()) == 0 &&
                     bpf_map__reuse_fd(programs->maps.answers, sockets->answersDescriptor()) == 0 &&
                     bpf_map__reuse_fd(programs->maps.answers_sleeping, sockets->sleepingDescriptor()) == 0);
    if (!shared || connect_owners__load(programs) != 0) {
        // Destroying the programs may change errno, which load puts into its message.
        const int error = errno;
        connect_owners__destroy(programs);
        errno = error;
        return nullptr;
    }
    return programs;
}

bpf::VerdictKey keyOf(const ConnectRecords::VerdictKey& key) {
    // Map keys are matched by their bytes, so the fields not set below must be zero each time for
    // answer and forget to reach the same entry.
    bpf::VerdictKey raw{};
    raw.netns = key.netns;
    raw.program = bpf::fileOf(key.program);
    raw.protocol = key.protocol;
    raw.family = key.family == PacketTuple::Family::ipv4 ? 4 : 6;
    // The record holds the port in network byte order: 443 is stored as the bytes 01 BB.
    raw.port = htons(key.port);
    raw.remote = key.remote;
    return raw;
}

std::string failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::expected<std::unique_ptr<ConnectRecords>, std::string> ConnectRecords::load(const UndecidedSockets* sockets) {
    libbpf_set_print(nullptr);  // its own diagnostics would go to stderr; the error says enough
    bool readsPrograms = true;
    auto* programs = loadPrograms(true, sockets);
    if (!programs) {
        // The second attempt does without reading tasks, so connections can still be recorded on a
        // kernel that refuses the first variant. readsPrograms remembers which one loaded.
        readsPrograms = false;
        programs = loadPrograms(false, sockets);
    }
    if (!programs) return std::unexpected(failure("cannot load the connect programs", errno));
    // From here the object owns the programs, so each early return below also destroys them, along
    // with the links made so far.
    std::unique_ptr<ConnectRecords> records(new ConnectRecords(programs, readsPrograms, sockets != nullptr));
    const int cgroup = openCgroupRoot();
    if (cgroup < 0) return std::unexpected(failure("cannot open the control-group root", errno));
    // Links, not plain attachments: the kernel removes them with the last descriptor.
    const std::array<std::pair<bpf_program*, bpf_link**>, 5> hooks{{
        {programs->progs.connect4, &programs->links.connect4},
        {programs->progs.connect6, &programs->links.connect6},
        {programs->progs.sendmsg4, &programs->links.sendmsg4},
        {programs->progs.sendmsg6, &programs->links.sendmsg6},
        {programs->progs.tcp_connect, &programs->links.tcp_connect},
    }};
    // Each link goes into the skeleton's own slot, so destroying the skeleton releases it. One
    // failed attachment fails the whole load; it does not go on with only some of the hooks.
    for (const auto& [program, link] : hooks) {
        *link = bpf_program__attach_cgroup(program, cgroup);
        if (!*link) {
            const int error = errno;
            ::close(cgroup);
            return std::unexpected(failure("cannot attach the connect programs", error));
        }
    }
    ::close(cgroup);
    // The group's descriptor is no longer needed, as the links hold the attachments by themselves.
    return records;
}

// Also destroys the links, so the programs stop being called for new connections when this object
// ends.
ConnectRecords::~ConnectRecords() { connect_owners__destroy(programs_); }

// The ids are passed on in any case, while version and program are each empty when the task record
// lacks them.
ConnectRecords::Owner ConnectRecords::ownerOf(std::uint32_t tgid, std::uint32_t uid, std::uint32_t gid,
                                              const bpf::TaskRecord& task) {
    return {.tgid = static_cast<std::int32_t>(tgid),
            .uid = uid,
            .gid = gid,
            .version = bpf::versionOf(task),
            .program = bpf::programOf(task)};
}

std::optional<ConnectRecords::Owner> ConnectRecords::owner(std::uint64_t socketCookie) const {
    bpf::ConnectOwner recorded{};
    // Copies the entry and leaves it in the map, so the same cookie can be asked for again, unlike
    // in takeConnect.
    if (bpf_map__lookup_elem(programs_->maps.owners, &socketCookie, sizeof socketCookie, &recorded, sizeof recorded,
                             0) != 0) {
        return std::nullopt;
    }
    return ownerOf(recorded.tgid, recorded.uid, recorded.gid, recorded.task);
}

std::optional<ConnectRecords::Connect> ConnectRecords::takeConnect(const PacketTuple& syn, std::uint64_t netns) const {
    const auto key = socketKey(syn, true, netns);
    RecordedConnect recorded{};
    // Reading and removing are one call, so a recorded connect is handed out once; asking again
    // finds nothing unless another has been recorded under that key.
    if (bpf_map__lookup_and_delete_elem(programs_->maps.connects, &key, sizeof key, &recorded, sizeof recorded, 0) !=
        0) {
        return std::nullopt;
    }
    const auto& owner = recorded.owner;
    return Connect{ownerOf(owner.tgid, owner.uid, owner.gid, owner.task), recorded.cookie};
}

// Stores the verdict under its key, replacing an earlier one. Without a rule the rule's bytes stay
// zero, and the result is false when the kernel does not take the entry.
bool ConnectRecords::answer(const VerdictKey& key, bool allowed, const std::optional<UUID>& rule,
                            std::uint32_t generation) const {
    const auto raw = keyOf(key);
    bpf::CachedVerdict verdict{};
    verdict.generation = generation;
    verdict.allowed = allowed ? 1 : 0;
    if (rule) verdict.rule = rule->bytes();
    return bpf_map__update_elem(programs_->maps.verdicts, &raw, sizeof raw, &verdict, sizeof verdict, BPF_ANY) == 0;
}

// Builds the key just as answer does. Deleting a key that is not there changes nothing, so the
// result is not looked at.
void ConnectRecords::forget(const VerdictKey& key) const {
    const auto raw = keyOf(key);
    bpf_map__delete_elem(programs_->maps.verdicts, &raw, sizeof raw, 0);
}

// The value is written under key 0 of `current`, replacing the one before.
void ConnectRecords::setGeneration(std::uint32_t generation) const {
    const std::uint32_t zero = 0;
    bpf_map__update_elem(programs_->maps.current, &zero, sizeof zero, &generation, sizeof generation, BPF_ANY);
}

// Counts the two maps written from this side, not `owners` or `connects`. A map the kernel gives
// no figure for adds 0.
std::uint64_t ConnectRecords::verdictMemory() const {
    return bpf::memoryOf(bpf_map__fd(programs_->maps.verdicts)) + bpf::memoryOf(bpf_map__fd(programs_->maps.current));
}

}  // namespace tolva
