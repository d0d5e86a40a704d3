#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CodeImage.h"
#include "StopSignal.h"

namespace tolva::platform {

// What dpkg installed: which package owns a file (its "info/<package>.list") and the checksum it
// recorded for the file ("info/<package>.md5sums"). The lists are indexed on first use (or ahead,
// see keepCurrent) and read again, only those that changed, when the database changes. Safe to
// use from many threads.
class DpkgDatabase {
public:
    // `root` is the file system whose top-level links into /usr (/bin → usr/bin on a merged-/usr
    // system) are followed, so a package that lists /bin/bash owns /usr/bin/bash.
    explicit DpkgDatabase(std::filesystem::path adminDirectory = "/var/lib/dpkg", std::filesystem::path root = "/");
    ~DpkgDatabase();

    // The packages whose lists name `path`, as dpkg names them ("curl", "libc6:amd64"), in
    // name order; empty for a file no package owns.
    std::vector<std::string> owners(std::string_view path);
    // The checksum `package` recorded for `path`; nothing when it recorded none.
    std::optional<MD5Digest> recordedDigest(std::string_view package, std::string_view path);

    // Indexes the lists now on a thread of its own, and again whenever dpkg changes them (once it
    // has been quiet for a moment), so that no look-up has to wait for the index; `alongside`
    // runs there after each check, for what else an install changes. The first call counts.
    void keepCurrent(std::function<void()> alongside = {});

    // How many times the lists were indexed, the first time included.
    std::uint64_t indexBuilds() const { return indexBuilds_.load(std::memory_order_relaxed); }

private:
    struct Index;
    struct ListFile;
    using Checksums = std::unordered_map<std::string, MD5Digest>;

    std::shared_ptr<const Index> currentIndex();
    std::shared_ptr<const Index> buildIndex(std::int64_t databaseVersion);
    std::string canonical(std::string_view path) const;
    std::shared_ptr<const Checksums> checksumsOf(std::string_view package);

    const std::filesystem::path infoDirectory_;
    std::vector<std::pair<std::string, std::string>> usrAliases_;  // "/bin/" → "/usr/bin/"

    std::mutex rebuilding_;  // held while the lists are read; guards lists_
    std::map<std::string, ListFile, std::less<>> lists_;

    mutable std::mutex state_;  // guards index_ and checksums_
    std::shared_ptr<const Index> index_;
    std::map<std::string, std::shared_ptr<const Checksums>, std::less<>> checksums_;

    std::atomic<std::uint64_t> indexBuilds_{0};

    void watch(int changes, const std::function<void()>& alongside);
    std::once_flag keeping_;
    std::optional<StopSignal> stop_;  // ends the keeper's thread
    std::thread keeper_;
};

}  // namespace tolva::platform
