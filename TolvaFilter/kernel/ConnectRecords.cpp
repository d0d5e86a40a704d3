#include "kernel/ConnectRecords.h"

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
#include "kernel/CgroupRoot.h"
#include "kernel/SocketKey.h"

namespace tolva {
namespace {

// Must match the map's value in the BPF programs (ConnectOwners.bpf.c, ProgramFile.h).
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
    std::uint64_t startTime;  // nanoseconds since boot
    ProgramFile program;
};

struct RecordedOwner {
    std::uint32_t tgid;
    std::uint32_t uid;
    std::uint32_t gid;
    std::uint32_t unused;
    TaskRecord task;
};

struct RecordedConnect {
    RecordedOwner owner;
    std::uint64_t cookie;
};

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// The version /proc gives the process: the low 32 bits of its start in clock ticks since boot.
std::optional<std::int32_t> versionOf(const TaskRecord& task) {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (task.startTime == 0 || ticksPerSecond <= 0) return std::nullopt;
    const auto ticks = task.startTime / static_cast<std::uint64_t>(nanosecondsPerSecond / ticksPerSecond);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ticks));
}

std::optional<RecordedProgram> programOf(const TaskRecord& task) {
    const auto& file = task.program;
    if (file.inode == 0) return std::nullopt;
    return RecordedProgram{
        .inode = file.inode,
        .device = file.device,
        .generation = file.generation,
        .size = file.size,
        .modifiedNanoseconds = file.modifiedSeconds * nanosecondsPerSecond + file.modifiedNanoseconds,
        .changedNanoseconds = file.changedSeconds * nanosecondsPerSecond + file.changedNanoseconds,
        .mountNamespace = file.mountNamespace,
    };
}

ConnectRecords::Owner fromRecord(const RecordedOwner& recorded) {
    return {.tgid = static_cast<std::int32_t>(recorded.tgid),
            .uid = recorded.uid,
            .gid = recorded.gid,
            .version = versionOf(recorded.task),
            .program = programOf(recorded.task)};
}

// The programs loaded, reading tasks when `readTasks` is set; null when the kernel refuses them.
connect_owners* loadPrograms(bool readTasks) {
    auto* programs = connect_owners__open();
    if (!programs) return nullptr;
    programs->rodata->reads_tasks = readTasks ? 1 : 0;
    if (connect_owners__load(programs) != 0) {
        const int error = errno;
        connect_owners__destroy(programs);
        errno = error;
        return nullptr;
    }
    return programs;
}

std::string failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::expected<std::unique_ptr<ConnectRecords>, std::string> ConnectRecords::load() {
    libbpf_set_print(nullptr);  // its own diagnostics would go to stderr; the error says enough
    bool readsPrograms = true;
    auto* programs = loadPrograms(true);
    if (!programs) {
        readsPrograms = false;
        programs = loadPrograms(false);
    }
    if (!programs) return std::unexpected(failure("cannot load the connect programs", errno));
    std::unique_ptr<ConnectRecords> records(new ConnectRecords(programs, readsPrograms));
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
    for (const auto& [program, link] : hooks) {
        *link = bpf_program__attach_cgroup(program, cgroup);
        if (!*link) {
            const int error = errno;
            ::close(cgroup);
            return std::unexpected(failure("cannot attach the connect programs", error));
        }
    }
    ::close(cgroup);
    return records;
}

ConnectRecords::~ConnectRecords() { connect_owners__destroy(programs_); }

std::optional<ConnectRecords::Owner> ConnectRecords::owner(std::uint64_t socketCookie) const {
    RecordedOwner recorded{};
    if (bpf_map__lookup_elem(programs_->maps.owners, &socketCookie, sizeof socketCookie, &recorded, sizeof recorded,
                             0) != 0) {
        return std::nullopt;
    }
    return fromRecord(recorded);
}

std::optional<ConnectRecords::Connect> ConnectRecords::takeConnect(const PacketTuple& syn, std::uint64_t netns) const {
    const auto key = socketKey(syn, true, netns);
    RecordedConnect recorded{};
    if (bpf_map__lookup_and_delete_elem(programs_->maps.connects, &key, sizeof key, &recorded, sizeof recorded, 0) !=
        0) {
        return std::nullopt;
    }
    return Connect{fromRecord(recorded.owner), recorded.cookie};
}

}  // namespace tolva
