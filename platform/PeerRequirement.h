#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "LinkError.h"

namespace tolva::platform {

// Who is at the other end of a connected Unix socket, as the kernel recorded it when the peer
// connected (or started listening).
struct PeerCredentials {
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;

    // The credentials of the peer of the connected socket `fd`, or nothing.
    static std::optional<PeerCredentials> ofSocket(int fd);

    friend bool operator==(const PeerCredentials&, const PeerCredentials&) = default;
};

// What the process at the other end of the link must be: our stand-in for a code-signing
// requirement. The peer must run the program file `executable` (the same file, compared by
// device and inode, so links and renamed paths cannot pass for it) and, when `uid` is given,
// run as that user.
class PeerRequirement {
public:
    explicit PeerRequirement(std::filesystem::path executable, std::optional<std::uint32_t> uid = std::nullopt,
                             std::filesystem::path procRoot = "/proc");

    // Nothing when the peer satisfies the requirement, else a peerRefused error saying why.
    // An unprivileged process may not inspect a root process's program; a requirement for a
    // root peer is then met by the peer's user alone, since only root can serve as root.
    std::expected<void, LinkError> check(const PeerCredentials& peer) const;

    const std::filesystem::path& executable() const { return executable_; }
    std::optional<std::uint32_t> uid() const { return uid_; }

private:
    std::filesystem::path executable_;
    std::optional<std::uint32_t> uid_;
    std::filesystem::path procRoot_;
};

}  // namespace tolva::platform
