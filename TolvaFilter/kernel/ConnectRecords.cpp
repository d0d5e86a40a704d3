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

// Must match the map's value in the BPF program.
struct RecordedOwner {
    std::uint32_t tgid;
    std::uint32_t uid;
    std::uint32_t gid;
    std::uint32_t unused;
};

struct RecordedConnect {
    RecordedOwner owner;
    std::uint64_t cookie;
};

ConnectRecords::Owner fromRecord(const RecordedOwner& recorded) {
    return {static_cast<std::int32_t>(recorded.tgid), recorded.uid, recorded.gid};
}

std::string failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::expected<std::unique_ptr<ConnectRecords>, std::string> ConnectRecords::load() {
    libbpf_set_print(nullptr);  // its own diagnostics would go to stderr; the error says enough
    auto* programs = connect_owners__open_and_load();
    if (!programs) return std::unexpected(failure("cannot load the connect programs", errno));
    std::unique_ptr<ConnectRecords> records(new ConnectRecords(programs));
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
