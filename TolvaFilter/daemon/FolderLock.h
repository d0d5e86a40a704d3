#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "OwnedDescriptor.h"

namespace tolva {

// One filter per shared folder: the database, the shield file and the stance there have one
// writer. The lock is an exclusive hold on a lock file in the folder (made when missing), which
// the kernel lets go when the process ends however it ends; the file names its holder.
class FolderLock {
public:
    static constexpr const char* fileName = "tolva-filter.lock";

    // The folder's lock, or why not (another filter holds it: its pid).
    static std::expected<FolderLock, std::string> take(const std::filesystem::path& folder);

private:
    explicit FolderLock(int fd) : fd_(fd) {}

    platform::OwnedDescriptor fd_;
};

}  // namespace tolva
