#include "CameraScanFloor.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace sentora::bench {
namespace {

// Calls `each` with every name in the open folder `fd`, reading it until the kernel has no more.
template <class Each>
void list(int fd, Each each) {
    alignas(dirent64) std::array<char, 32 * 1024> buffer;
    for (;;) {
        const auto length = ::getdents64(fd, buffer.data(), buffer.size());
        if (length <= 0) return;
        for (long at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            if (entry->d_name[0] != '.') each(entry->d_name);
            at += entry->d_reclen;
        }
    }
}

}  // namespace

std::size_t scanFloor(const char* procRoot, std::string_view prefix) {
    const int proc = ::open(procRoot, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return 0;
    std::size_t found = 0;
    list(proc, [&](const char* name) {
        if (name[0] < '0' || name[0] > '9') return;
        std::array<char, 32> path{};
        std::size_t at = 0;
        for (; name[at] && at + 4 < path.size(); ++at) path[at] = name[at];
        for (const char c : {'/', 'f', 'd'}) path[at++] = c;
        const int fds = ::openat(proc, path.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fds < 0) return;
        list(fds, [&](const char* fd) {
            std::array<char, 512> target;
            const auto length = ::readlinkat(fds, fd, target.data(), target.size());
            if (length > 0 && std::string_view(target.data(), static_cast<std::size_t>(length)).starts_with(prefix)) {
                ++found;
            }
        });
        ::close(fds);
    });
    ::close(proc);
    return found;
}

}  // namespace sentora::bench
