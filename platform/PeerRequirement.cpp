#include "PeerRequirement.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The peer's pidfd, taken by the kernel when the peer connected (Linux 6.5); older headers lack
// the name.
#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace tolva::platform {
namespace {

std::unexpected<LinkError> refused(std::string why) {
    return std::unexpected(LinkError{LinkError::Code::peerRefused, std::move(why)});
}

// The whole of a small /proc file, or nothing (with errno) when it cannot be read.
std::optional<std::string> procFile(std::int32_t pid, const char* name) {
    const auto path = std::filesystem::path("/proc") / std::to_string(pid) / name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string contents;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) contents.append(buffer, static_cast<std::size_t>(got));
    const int error = errno;
    ::close(fd);
    if (got < 0) {
        errno = error;
        return std::nullopt;
    }
    return contents;
}

// The process that traces `status`'s process, or 0.
long tracerOf(std::string_view status) {
    constexpr std::string_view key = "\nTracerPid:";
    const auto at = status.find(key);
    if (at == std::string_view::npos) return 0;
    return std::strtol(status.data() + at + key.size(), nullptr, 10);
}

// The first variable of a process's starting environment that steers the dynamic loader
// (LD_PRELOAD, LD_LIBRARY_PATH, LD_AUDIT, ...): through it foreign code runs in the program.
std::optional<std::string> loaderVariable(std::string_view environment) {
    while (!environment.empty()) {
        const auto end = environment.find('\0');
        const auto entry = environment.substr(0, end);
        if (entry.starts_with("LD_")) return std::string(entry.substr(0, entry.find('=')));
        if (end == std::string_view::npos) break;
        environment.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace

ProcessPin::ProcessPin(int pidfd)
    : pidfd_(pidfd < 0 ? nullptr : std::shared_ptr<const int>(new int(pidfd), [](const int* fd) {
          ::close(*fd);
          delete fd;
      })) {}

std::optional<ProcessPin> ProcessPin::ofPid(std::int32_t pid) {
    // Called directly: this C library declares its wrapper without C linkage.
    const auto pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return std::nullopt;
    return ProcessPin(pidfd);
}

ProcessPin ProcessPin::exited() { return ProcessPin(-1); }

std::optional<ProcessPin> ProcessPin::ofSocketPeer(int fd, std::int32_t pid) {
    int pidfd = -1;
    socklen_t length = sizeof pidfd;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) == 0) return ProcessPin(pidfd);
    // A kernel without it: the process that holds the pid now, which is the peer unless it has
    // exited since it connected.
    if (errno == ENOPROTOOPT) return ofPid(pid);
    // Mostly ESRCH: the peer has exited and its parent has collected it.
    return exited();
}

bool ProcessPin::isAlive() const {
    // Signal 0 tests without sending; a process we may not signal still exists.
    return pidfd_ && (syscall(SYS_pidfd_send_signal, *pidfd_, 0, nullptr, 0) == 0 || errno == EPERM);
}

std::optional<PeerCredentials> PeerCredentials::ofSocket(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid,
                           ProcessPin::ofSocketPeer(fd, credentials.pid)};
}

PeerRequirement::PeerRequirement(std::filesystem::path executable, std::optional<std::uint32_t> uid)
    : executable_(std::move(executable)), uid_(uid) {}

std::expected<void, LinkError> PeerRequirement::check(const PeerCredentials& peer) const {
    // A pid of 0 means the peer lives in a process namespace we cannot see into.
    if (peer.pid <= 0) return refused("the peer's process is not visible");
    if (uid_ && peer.uid != *uid_) {
        return refused("pid " + std::to_string(peer.pid) + " runs as uid " + std::to_string(peer.uid) + ", not " +
                       std::to_string(*uid_));
    }
    const auto pin = peer.process ? peer.process : ProcessPin::ofPid(peer.pid);
    const auto gone = [&] { return refused("pid " + std::to_string(peer.pid) + " has exited"); };
    if (!pin || !pin->isAlive()) return gone();
    if (auto program = checkProgram(peer.pid, peer.uid); !program) return program;
    if (auto untouched = checkUntouched(peer.pid, peer.uid); !untouched) return untouched;
    // Alive after its program was read: the pid named the peer throughout.
    if (!pin->isAlive()) return gone();
    return {};
}

std::expected<void, LinkError> PeerRequirement::checkProgram(std::int32_t pid, std::uint32_t uid) const {
    const auto peerProgram = std::filesystem::path("/proc") / std::to_string(pid) / "exe";
    struct stat running {};
    if (stat(peerProgram.c_str(), &running) != 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && uid_ == 0u && uid == 0) return {};
        return refused("cannot read the program of pid " + std::to_string(pid) + ": " + std::strerror(error));
    }
    struct stat expected {};
    if (stat(executable_.c_str(), &expected) != 0) {
        return refused("the expected program " + executable_.string() + " is missing: " + std::strerror(errno));
    }
    if (running.st_dev != expected.st_dev || running.st_ino != expected.st_ino) {
        std::error_code ignored;
        const auto path = std::filesystem::read_symlink(peerProgram, ignored);
        return refused("pid " + std::to_string(pid) + " runs " + (path.empty() ? "another program" : path.string()) +
                       ", not " + executable_.string());
    }
    return {};
}

std::expected<void, LinkError> PeerRequirement::checkUntouched(std::int32_t pid, std::uint32_t uid) const {
    const auto who = "pid " + std::to_string(pid);
    const auto status = procFile(pid, "status");
    if (!status) return refused("cannot read the status of " + who + ": " + std::strerror(errno));
    if (const auto tracer = tracerOf(*status); tracer != 0) {
        return refused(who + " is being traced by pid " + std::to_string(tracer));
    }
    const auto environment = procFile(pid, "environ");
    if (!environment) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && uid_ == 0u && uid == 0) return {};
        return refused("cannot read the environment of " + who + ": " + std::strerror(error));
    }
    if (const auto variable = loaderVariable(*environment)) {
        return refused(who + " was started with " + *variable + ", which loads code into it");
    }
    return {};
}

}  // namespace tolva::platform
