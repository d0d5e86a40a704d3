#include "kernel/ConnectRecords.h"

#include <bpf/bpf.h>
#include <bpf/libbpf.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "ConnectOwners.skel.h"

namespace tolva {
namespace {

// Must match the map's value in the BPF program.
struct RecordedOwner {
    std::uint32_t tgid;
    std::uint32_t uid;
    std::uint32_t gid;
    std::uint32_t unused;
};

std::string failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// The mount point of the whole cgroup v2 tree, when one is mounted.
std::optional<std::string> mountedCgroupRoot() {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        // "id parent major:minor root mountpoint options [optional…] - type source superoptions"
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        fields >> id >> parent >> device >> root >> mountPoint;
        while (fields >> field && field != "-") {
        }
        std::string type;
        fields >> type;
        if (type == "cgroup2" && root == "/") return mountPoint;
    }
    return std::nullopt;
}

// A descriptor of the cgroup v2 root, or -1 with errno set.
int openCgroupRoot() {
    if (const auto root = mountedCgroupRoot()) return ::open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char folder[] = "/tmp/tolva-cgroup2-XXXXXX";
    if (!::mkdtemp(folder)) return -1;
    int fd = -1;
    if (::mount("cgroup2", folder, "cgroup2", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0) {
        fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        ::umount2(folder, MNT_DETACH);
        errno = error;
    }
    const int error = errno;
    ::rmdir(folder);
    errno = error;
    return fd;
}

}  // namespace

std::expected<std::unique_ptr<ConnectRecords>, std::string> ConnectRecords::load() {
    libbpf_set_print(nullptr);  // its own diagnostics would go to stderr; the error says enough
    auto* programs = connect_owners__open_and_load();
    if (!programs) return std::unexpected(failure("cannot load the connect programs", errno));
    std::unique_ptr<ConnectRecords> records(new ConnectRecords(programs));
    const int cgroup = openCgroupRoot();
    if (cgroup < 0) return std::unexpected(failure("cannot open the control-group root", errno));
    // Links, not plain attachments: the kernel removes them with the last descriptor.
    const std::array<std::pair<bpf_program*, bpf_link**>, 4> hooks{{
        {programs->progs.connect4, &programs->links.connect4},
        {programs->progs.connect6, &programs->links.connect6},
        {programs->progs.sendmsg4, &programs->links.sendmsg4},
        {programs->progs.sendmsg6, &programs->links.sendmsg6},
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
    return Owner{static_cast<std::int32_t>(recorded.tgid), recorded.uid, recorded.gid};
}

}  // namespace tolva
