#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "LinkError.h"

namespace tolva::platform {

// A hold on one process (a pidfd). Unlike its pid, which the kernel hands to a new process once
// the old one is gone, it never comes to stand for another process. Copies share the hold.
class ProcessPin {
public:
    // The process `pid` names now, or nothing when there is none.
    static std::optional<ProcessPin> ofPid(std::int32_t pid);
    // The process at the other end of the connected Unix socket `fd`, as the kernel recorded it
    // when that process connected; `pid` is the one the socket's credentials give.
    static std::optional<ProcessPin> ofSocketPeer(int fd, std::int32_t pid);
    // A pin on a process already gone, whose pid may by now name another.
    static ProcessPin exited();

    // True while the process runs, and after it ends until its parent collects it: as long as
    // its pid cannot pass to another process.
    bool isAlive() const;

    friend bool operator==(const ProcessPin&, const ProcessPin&) = default;

private:
    explicit ProcessPin(int pidfd);

    std::shared_ptr<const int> pidfd_;  // closed with the last copy; empty for an exited process
};

// Who is at the other end of a connected Unix socket, as the kernel recorded it when the peer
// connected (or started listening).
struct PeerCredentials {
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    // The peer process itself, taken when the connection was made, so that a later process with
    // the same pid cannot pass for it. Absent only where the kernel gives no pidfds.
    std::optional<ProcessPin> process;

    // The credentials of the peer of the connected socket `fd`, or nothing.
    static std::optional<PeerCredentials> ofSocket(int fd);

    friend bool operator==(const PeerCredentials&, const PeerCredentials&) = default;
};

// What the process at the other end of the link must be: our stand-in for a code-signing
// requirement. The peer must run the program file `executable` (the same file, compared by
// device and inode, so links and renamed paths cannot pass for it) and, when `uid` is given,
// run as that user. Like a hardened signature it also admits only the program's own code: a
// peer that another process traces, or whose loader was given LD_* variables (a preloaded
// library, another library path), is refused.
class PeerRequirement {
public:
    explicit PeerRequirement(std::filesystem::path executable, std::optional<std::uint32_t> uid = std::nullopt);

    // Nothing when the peer satisfies the requirement, else a peerRefused error saying why.
    // The peer's program is read through its pid while the peer process is held, so the pid
    // cannot name another process meanwhile; credentials without a pin are pinned here, which
    // cannot tell a pid reused before the check. An unprivileged process may not inspect a root
    // process's program; a requirement for a root peer is then met by the peer's user alone,
    // since only root can serve as root.
    std::expected<void, LinkError> check(const PeerCredentials& peer) const;

    const std::filesystem::path& executable() const { return executable_; }
    std::optional<std::uint32_t> uid() const { return uid_; }

private:
    std::expected<void, LinkError> checkProgram(std::int32_t pid, std::uint32_t uid) const;
    std::expected<void, LinkError> checkUntouched(std::int32_t pid, std::uint32_t uid) const;

    std::filesystem::path executable_;
    std::optional<std::uint32_t> uid_;
};

}  // namespace tolva::platform
