#include "PeerRequirement.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>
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

}  // namespace tolva::platform
