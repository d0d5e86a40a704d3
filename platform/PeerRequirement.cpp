#include "PeerRequirement.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace tolva::platform {
namespace {

std::unexpected<LinkError> refused(std::string why) {
    return std::unexpected(LinkError{LinkError::Code::peerRefused, std::move(why)});
}

}  // namespace

std::optional<PeerCredentials> PeerCredentials::ofSocket(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

PeerRequirement::PeerRequirement(std::filesystem::path executable, std::optional<std::uint32_t> uid,
                                 std::filesystem::path procRoot)
    : executable_(std::move(executable)), uid_(uid), procRoot_(std::move(procRoot)) {}

std::expected<void, LinkError> PeerRequirement::check(const PeerCredentials& peer) const {
    // A pid of 0 means the peer lives in a process namespace we cannot see into.
    if (peer.pid <= 0) return refused("the peer's process is not visible");
    if (uid_ && peer.uid != *uid_) {
        return refused("pid " + std::to_string(peer.pid) + " runs as uid " + std::to_string(peer.uid) + ", not " +
                       std::to_string(*uid_));
    }

    const auto peerProgram = procRoot_ / std::to_string(peer.pid) / "exe";
    struct stat running {};
    if (stat(peerProgram.c_str(), &running) != 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && uid_ == 0u && peer.uid == 0) return {};
        return refused("cannot read the program of pid " + std::to_string(peer.pid) + ": " + std::strerror(error));
    }
    struct stat expected {};
    if (stat(executable_.c_str(), &expected) != 0) {
        return refused("the expected program " + executable_.string() + " is missing: " + std::strerror(errno));
    }
    if (running.st_dev != expected.st_dev || running.st_ino != expected.st_ino) {
        std::error_code ignored;
        const auto path = std::filesystem::read_symlink(peerProgram, ignored);
        return refused("pid " + std::to_string(peer.pid) + " runs " +
                       (path.empty() ? "another program" : path.string()) + ", not " + executable_.string());
    }
    return {};
}

}  // namespace tolva::platform
