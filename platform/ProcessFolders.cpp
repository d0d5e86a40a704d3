/*
 * Holds open folder descriptors in a map bounded by a capacity, under one mutex. A counter stamps
 * an entry whenever it is kept or found, so the smallest stamp marks the one to drop when room is
 * needed.
 */
#include "ProcessFolders.h"

#include <algorithm>

namespace tolva::platform {

// At least 1, so that a full map has an entry for keep() to erase.
ProcessFolders::ProcessFolders(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

ProcessFolders::Folder ProcessFolders::find(std::int32_t pid, std::int32_t version) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key(pid, version));
    if (found == entries_.end()) return nullptr;
    found->second.lastUse = ++uses_;
    return found->second.folder;
}

void ProcessFolders::keep(std::int32_t pid, std::int32_t version, OwnedDescriptor folder) {
    auto kept = std::make_shared<const OwnedDescriptor>(std::move(folder));
    std::lock_guard lock(mutex_);
    // Replacing a kept key needs no room. With capacity 2 and stamps 3 and 5, a new key drops 3.
    if (entries_.size() >= capacity_ && !entries_.contains(key(pid, version))) {
        entries_.erase(std::ranges::min_element(entries_, {}, [](const auto& entry) { return entry.second.lastUse; }));
    }
    entries_.insert_or_assign(key(pid, version), Entry{std::move(kept), ++uses_});
}

void ProcessFolders::forget(std::int32_t pid, std::int32_t version) {
    std::lock_guard lock(mutex_);
    entries_.erase(key(pid, version));
}

std::size_t ProcessFolders::kept() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace tolva::platform
