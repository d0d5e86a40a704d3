/*
 * Takes an flock on the folder's lock file without waiting, then leaves its pid there for a later
 * start to report.
 */
#include "daemon/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tolva {

std::expected<FolderLock, std::string> FolderLock::take(const std::filesystem::path& folder) {
    const auto path = folder / fileName;
    // Opened without O_TRUNC, which would wipe the holder's pid before the lock is known to be
    // free.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected("cannot open " + path.string() + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since pread and close may overwrite errno.
        const int error = errno;
        std::string holder(32, '\0');
        const auto length = ::pread(fd, holder.data(), holder.size(), 0);
        holder.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return std::unexpected("another filter uses " + folder.string() +
                                   (holder.empty() ? std::string() : " (pid " + holder + ")"));
        }
        return std::unexpected("cannot lock " + path.string() + ": " + std::strerror(error));
    }
    const auto pid = std::to_string(::getpid());
    // Names the holder in a second start's message; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) {
        // Emptied first so no old digits remain: 812 written over 40213 would read 81213.
        [[maybe_unused]] const auto written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    // The lock lives as long as this descriptor, which the returned object now keeps.
    return FolderLock(fd);
}

}  // namespace tolva
