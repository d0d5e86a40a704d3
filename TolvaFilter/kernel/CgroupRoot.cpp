/*
 * Looks for a mounted cgroup v2 tree in the process's own mount table and opens it, or else mounts
 * one on a temporary folder just long enough to open it. The open descriptor keeps the tree usable
 * after the mount is detached, and the caller has to close it.
 */
#include "kernel/CgroupRoot.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tolva {
namespace {

// The mount point of the whole cgroup v2 tree, when one is mounted.
std::optional<std::string> mountedCgroupRoot() {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        // "id parent major:minor root mountpoint options [optional…] - type source superoptions"
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        fields >> id >> parent >> device >> root >> mountPoint;
        // The number of optional fields varies, so they are skipped up to the dash, after which
        // the file system type follows.
        while (fields >> field && field != "-") {
        }
        std::string type;
        fields >> type;
        // Another root would mean that only a part of the tree is mounted there.
        if (type == "cgroup2" && root == "/") return mountPoint;
    }
    return std::nullopt;
}

}  // namespace

int openCgroupRoot() {
    if (const auto root = mountedCgroupRoot()) return ::open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char folder[] = "/tmp/tolva-cgroup2-XXXXXX";
    if (!::mkdtemp(folder)) return -1;
    int fd = -1;
    if (::mount("cgroup2", folder, "cgroup2", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0) {
        fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Detaching and removing the folder may change errno, yet the caller needs the error of
        // the open or the mount.
        const int error = errno;
        ::umount2(folder, MNT_DETACH);
        errno = error;
    }
    const int error = errno;
    ::rmdir(folder);
    errno = error;
    return fd;
}

}  // namespace tolva
