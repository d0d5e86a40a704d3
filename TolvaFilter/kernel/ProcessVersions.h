#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "ProcessCode.h"

namespace tolva {

// The versions (start times) of the processes behind flows, read from /proc once per process
// rather than once per flow: a process descriptor (pidfd) kept beside each answer says whether
// the process it was read for still holds the id, so a reused id is never given an old version.
// Holds at most `capacity` descriptors, forgetting the longest unused first. Not thread-safe.
class ProcessVersions {
public:
    static constexpr std::size_t defaultCapacity = 256;

    explicit ProcessVersions(std::size_t capacity = defaultCapacity);
    ~ProcessVersions();
    ProcessVersions(const ProcessVersions&) = delete;
    ProcessVersions& operator=(const ProcessVersions&) = delete;

    // The version of the process that now holds `pid`; nothing when none does.
    std::optional<std::int32_t> version(pid_t pid);

    std::size_t remembered() const { return entries_.size(); }

private:
    struct Entry {
        int descriptor;
        std::int32_t version;
        std::uint64_t lastUse;
    };

    void forget(pid_t pid);
    void makeRoom();

    const std::size_t capacity_;
    const platform::LinuxProcessCode processes_;
    std::unordered_map<pid_t, Entry> entries_;
    std::uint64_t uses_ = 0;
};

}  // namespace tolva
