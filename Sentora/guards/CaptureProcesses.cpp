/*
 * Turns a process id into a named app, and asks a process to quit only if it is the one seen
 * earlier. `describe` hands out the user with a stamp of start time and program path; the caller
 * keeps the stamp and gives it back to `quit`, which reads a new one and compares the two. Names
 * are cached by pid and start time, so status and program link are read on each call, but the
 * signature only when the name is not cached.
 */
#include "guards/CaptureProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "CodeSigning.h"
#include "ProcessCode.h"
#include "ProcessTable.h"
#include "foundation/Unicode.h"
#include "identity/AppIdentity.h"

namespace sentora {
namespace {

// Names seen of processes that ended are forgotten past this many.
constexpr std::size_t namedLimit = 512;

std::optional<std::string> readLink(const std::filesystem::path& link) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(link, error);
    // A process that ended or whose link may not be read gives nothing here instead of an
    // exception.
    if (error) return std::nullopt;
    return target.native();
}

int openProcess(std::int32_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool signalProcess(int pidfd, int signal) { return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0; }

}  // namespace

LinuxCaptureProcesses::LinuxCaptureProcesses(std::shared_ptr<tolva::platform::CodeSigning> signing,
                                             std::filesystem::path procRoot)
    : signing_(std::move(signing)), procRoot_(std::move(procRoot)) {}

LinuxCaptureProcesses::~LinuxCaptureProcesses() = default;

std::optional<ProcessStamp> LinuxCaptureProcesses::stamp(std::int32_t pid) const {
    const auto status = tolva::platform::LinuxProcessTable(procRoot_).status(pid);
    if (status.state != tolva::platform::ProcessStatus::State::running || !status.startTicks) return std::nullopt;
    auto executable = readLink(procRoot_ / std::to_string(pid) / "exe");
    if (!executable) return std::nullopt;
    return ProcessStamp{*status.startTicks, std::move(*executable)};
}

std::optional<DescribedProcess> LinuxCaptureProcesses::describe(std::int32_t pid, const std::string& fallbackName) {
    const auto status = tolva::platform::LinuxProcessTable(procRoot_).status(pid);
    if (status.state != tolva::platform::ProcessStatus::State::running || !status.startTicks) return std::nullopt;
    const auto executable = readLink(procRoot_ / std::to_string(pid) / "exe");
    // Unlike in `stamp`, an unreadable program does not end the description; the path in the stamp
    // stays empty. `quit` refuses such a stamp, because a new one never has an empty path.
    ProcessStamp stamp{*status.startTicks, executable.value_or("")};
    const auto key = std::pair(pid, stamp.startTicks);
    // A later holder of the same pid has another start time, so it misses here and is named anew.
    if (const auto found = named_.find(key); found != named_.end()) return DescribedProcess{found->second, stamp};

    tolva::CaptureUser user{.pid = pid};
    if (executable) user.path = tolva::unicode::repairingUTF8(*executable);
    if (signing_ && executable) {
        // Only the low 32 bits of the start time fit the version: 0x1'0000'0005 becomes 5.
        const auto version = static_cast<std::int32_t>(stamp.startTicks & 0xffff'ffffu);
        if (const auto code = tolva::platform::LinuxProcessCode(procRoot_, 1).guestCode(pid, version)) {
            const auto information = signing_->signingInformation(*code);
            if (const auto& identifier = information.identifier) {
                using tolva::platform::CodeRequirement;
                const auto& team = information.teamIdentifier;
                // The identifier counts only when the code also satisfies the matching
                // requirement, with the team if it has one. Otherwise the user keeps just its
                // path.
                const bool proven = team ? signing_->satisfies(*code, CodeRequirement::developer(*identifier, *team))
                                         : signing_->satisfies(*code, CodeRequirement::platform(*identifier));
                if (proven) {
                    user.bundleID = *identifier;
                    user.teamID = team;
                }
            }
        }
    }
    if (user.path) {
        user.name = tolva::AppIdentity{.signingID = user.bundleID, .path = *user.path}.displayName();
    } else {
        user.name = !fallbackName.empty() ? fallbackName : "pid " + std::to_string(pid);
    }
    // With 512 names held, the next new process clears them all first. That costs only repeated
    // signature checks.
    if (named_.size() >= namedLimit) named_.clear();
    named_.emplace(key, user);
    return DescribedProcess{std::move(user), std::move(stamp)};
}

bool LinuxCaptureProcesses::quit(std::int32_t pid, const ProcessStamp& expected) {
    if (pid <= 0) return false;
    const int pidfd = openProcess(pid);
    if (pidfd < 0) return false;
    // The descriptor names the process it was opened for: checked after it was taken, the stamp
    // is that process's, and a signal through it never reaches a later holder of the id.
    const auto now = stamp(pid);
    const bool same = now && *now == expected;
    const bool sent = same && signalProcess(pidfd, SIGTERM);
    ::close(pidfd);
    return sent;
}

}  // namespace sentora
