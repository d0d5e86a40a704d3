#include "kernel/ProcessVersions.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace tolva {
namespace {

// Through the system call: this C library's header declares the wrapper without C linkage.
int openProcess(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// A process descriptor becomes readable when its process ends; its id may be reused from then on.
bool ended(int descriptor) {
    pollfd state{descriptor, POLLIN, 0};
    return ::poll(&state, 1, 0) != 0;
}

}  // namespace

ProcessVersions::ProcessVersions(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

ProcessVersions::~ProcessVersions() {
    for (const auto& [pid, entry] : entries_) ::close(entry.descriptor);
}

std::optional<std::int32_t> ProcessVersions::version(pid_t pid) {
    if (const auto known = entries_.find(pid); known != entries_.end()) {
        if (!ended(known->second.descriptor)) {
            known->second.lastUse = ++uses_;
            return known->second.version;
        }
        forget(pid);
    }
    // The descriptor first: a version read while it shows its process alive is that process's.
    const int descriptor = openProcess(pid);
    const auto version = processes_.version(pid);
    if (descriptor < 0) return version;
    if (!version || ended(descriptor)) {
        ::close(descriptor);
        return version;
    }
    makeRoom();
    entries_[pid] = Entry{descriptor, *version, ++uses_};
    return version;
}

void ProcessVersions::forget(pid_t pid) {
    const auto known = entries_.find(pid);
    if (known == entries_.end()) return;
    ::close(known->second.descriptor);
    entries_.erase(known);
}

void ProcessVersions::makeRoom() {
    if (entries_.size() < capacity_) return;
    const auto oldest = std::ranges::min_element(
        entries_, [](const auto& left, const auto& right) { return left.second.lastUse < right.second.lastUse; });
    forget(oldest->first);
}

}  // namespace tolva
