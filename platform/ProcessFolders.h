#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "OwnedDescriptor.h"

namespace tolva::platform {

// Open /proc folders of the processes seen lately, by id and version. A process's folder, once
// open, stays that process's: when it has exited nothing in it can be looked up any more, even
// after its id is reused. So a kept folder reaches a process's files again without the look-up
// of its folder and the read of its stat line that prove which process holds the id, the dearest
// part of asking about a process on a flow's path. Holds at most `capacity` folders, forgetting
// the longest unused first. Safe to call from many threads.
class ProcessFolders {
public:
    static constexpr std::size_t defaultCapacity = 256;
    // Shared, so that a folder forgotten meanwhile stays open for whoever still reads through it.
    using Folder = std::shared_ptr<const OwnedDescriptor>;

    explicit ProcessFolders(std::size_t capacity = defaultCapacity);

    // The folder kept for that process; nothing when none is.
    Folder find(std::int32_t pid, std::int32_t version);
    // Keeps `folder`, opened for that process after its version was checked.
    void keep(std::int32_t pid, std::int32_t version, OwnedDescriptor folder);
    void forget(std::int32_t pid, std::int32_t version);

    std::size_t kept() const;

private:
    static std::uint64_t key(std::int32_t pid, std::int32_t version) {
        return std::uint64_t{static_cast<std::uint32_t>(pid)} << 32 | static_cast<std::uint32_t>(version);
    }
    struct Entry {
        Folder folder;
        std::uint64_t lastUse;
    };

    const std::size_t capacity_;
    mutable std::mutex mutex_;  // guards what follows
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::uint64_t uses_ = 0;
};

}  // namespace tolva::platform
