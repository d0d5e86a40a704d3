#include "DpkgDatabase.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

namespace tolva::platform {
namespace {

constexpr std::string_view listSuffix = ".list";
constexpr std::string_view checksumsSuffix = ".md5sums";

// Top-level folders that a merged-/usr system turns into links to their /usr counterparts.
constexpr std::array<std::string_view, 6> mergedFolders = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};

std::uint64_t pathHash(std::string_view path) { return std::hash<std::string_view>{}(path); }

std::optional<std::string> fileContent(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return std::move(content).str();
}

template <class Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        visit(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

std::optional<std::uint8_t> hexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

std::optional<MD5Digest> parseMD5(std::string_view hex) {
    MD5Digest digest{};
    if (hex.size() != digest.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const auto high = hexValue(hex[2 * i]);
        const auto low = hexValue(hex[2 * i + 1]);
        if (!high || !low) return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(*high << 4 | *low);
    }
    return digest;
}

// File times advance in clock ticks of a few milliseconds: a change made in the same tick as the
// index was read leaves the time as it was. An index read this soon after a change is read again
// on its next use.
constexpr std::chrono::seconds settleTime{1};

// The modification time of the info folder: dpkg renames new lists and checksums into it, so it
// changes with every install, upgrade and removal. -1 when there is no database.
std::int64_t databaseVersionOf(const std::filesystem::path& infoDirectory) {
    struct stat status {};
    if (::stat(infoDirectory.c_str(), &status) != 0) return -1;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

}  // namespace

// One package's list as last read: read again only when the file changed.
struct DpkgDatabase::ListFile {
    FileIdentity identity;
    std::vector<std::uint64_t> pathHashes;
};

// Every listed path's hash with its package, sorted by hash. Hashes alone keep the index small
// (a desktop's lists name some 150,000 paths); a package is trusted for a file only through
// the checksum it recorded under the exact path, so a collision can never prove a file.
struct DpkgDatabase::Index {
    std::int64_t databaseVersion = -1;
    bool settled = false;
    std::vector<std::string> packages;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
};

DpkgDatabase::DpkgDatabase(std::filesystem::path adminDirectory, std::filesystem::path root)
    : infoDirectory_(std::move(adminDirectory) / "info") {
    for (const auto folder : mergedFolders) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(root / folder, error);
        if (error) continue;
        const auto usrFolder = "usr/" + std::string(folder);
        if (target == usrFolder || target == "/" + usrFolder) {
            usrAliases_.emplace_back("/" + std::string(folder) + "/", "/" + usrFolder + "/");
        }
    }
}

DpkgDatabase::~DpkgDatabase() {
    if (!keeper_.joinable()) return;
    stop_->raise();
    keeper_.join();
}

void DpkgDatabase::keepCurrent(std::function<void()> alongside) {
    std::call_once(keeping_, [this, &alongside] {
        auto stop = StopSignal::make();
        if (!stop) return;
        stop_.emplace(std::move(*stop));
        // Without change notices the index is still read ahead, once.
        const int changes = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (changes >= 0 &&
            ::inotify_add_watch(changes, infoDirectory_.c_str(),
                                IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE) < 0) {
            ::close(changes);
        }
        keeper_ = std::thread([this, changes, alongside = std::move(alongside)] { watch(changes, alongside); });
    });
}

// Builds the index whenever it is out of date, waiting for each burst of changes to end first:
// an install renames dozens of files into the folder within a second or two.
void DpkgDatabase::watch(int changes, const std::function<void()>& alongside) {
    const auto drain = [changes] {
        alignas(inotify_event) char events[4096];
        while (::read(changes, events, sizeof events) > 0) {
        }
    };
    // Waits up to `milliseconds` (-1: for ever) for a change; false once asked to stop.
    const auto wait = [this, changes](int milliseconds, bool& changed) {
        pollfd ready[2] = {stop_->pollEntry(), {changes, POLLIN, 0}};
        const int result = ::poll(ready, changes >= 0 ? 2 : 1, milliseconds);
        changed = result > 0 && (ready[1].revents & POLLIN);
        return !(result < 0 && errno != EINTR) && !stop_->raised();
    };
    const int quiet = static_cast<int>(std::chrono::milliseconds(settleTime).count());
    bool changed = false;
    for (bool running = true; running;) {
        const bool settled = currentIndex()->settled;
        if (alongside) alongside();
        running = wait(settled ? -1 : quiet, changed);
        while (running && changed) {
            drain();
            running = wait(quiet, changed);
        }
    }
    if (changes >= 0) ::close(changes);
}

std::string DpkgDatabase::canonical(std::string_view path) const {
    for (const auto& [alias, usrFolder] : usrAliases_) {
        if (path.starts_with(alias)) return usrFolder + std::string(path.substr(alias.size()));
    }
    return std::string(path);
}

std::shared_ptr<const DpkgDatabase::Index> DpkgDatabase::currentIndex() {
    const std::int64_t version = databaseVersionOf(infoDirectory_);
    {
        std::lock_guard lock(state_);
        if (index_ && index_->settled && index_->databaseVersion == version) return index_;
    }
    std::lock_guard rebuild(rebuilding_);
    {
        // Another thread may have rebuilt it while this one waited.
        std::lock_guard lock(state_);
        if (index_ && index_->settled && index_->databaseVersion == version) return index_;
    }
    auto index = buildIndex(version);
    std::lock_guard lock(state_);
    index_ = index;
    checksums_.clear();
    return index;
}

std::shared_ptr<const DpkgDatabase::Index> DpkgDatabase::buildIndex(std::int64_t databaseVersion) {
    indexBuilds_.fetch_add(1, std::memory_order_relaxed);
    std::map<std::string, ListFile, std::less<>> lists;
    std::error_code error;
    for (std::filesystem::directory_iterator it(infoDirectory_, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (!name.ends_with(listSuffix)) continue;
        const auto package = name.substr(0, name.size() - listSuffix.size());
        const auto identity = FileIdentity::ofPath(it->path());
        if (!identity) continue;
        if (const auto known = lists_.find(package); known != lists_.end() && known->second.identity == *identity) {
            lists.emplace(package, std::move(known->second));
            continue;
        }
        const auto content = fileContent(it->path());
        if (!content) continue;
        ListFile list{*identity, {}};
        forEachLine(*content, [&](std::string_view line) {
            // "/." stands for the root folder itself.
            if (line.empty() || line == "/.") return;
            list.pathHashes.push_back(pathHash(canonical(line)));
        });
        lists.emplace(package, std::move(list));
    }
    lists_ = std::move(lists);

    auto index = std::make_shared<Index>();
    index->databaseVersion = databaseVersion;
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    index->settled = now - databaseVersion > std::chrono::nanoseconds(settleTime).count();
    for (const auto& [package, list] : lists_) {
        const auto number = static_cast<std::uint32_t>(index->packages.size());
        index->packages.push_back(package);
        for (const auto hash : list.pathHashes) index->entries.emplace_back(hash, number);
    }
    std::sort(index->entries.begin(), index->entries.end());
    return index;
}

std::vector<std::string> DpkgDatabase::owners(std::string_view path) {
    const auto index = currentIndex();
    const std::uint64_t hash = pathHash(canonical(path));
    const auto first =
        std::lower_bound(index->entries.begin(), index->entries.end(), std::pair{hash, std::uint32_t{0}});
    std::vector<std::string> packages;
    for (auto it = first; it != index->entries.end() && it->first == hash; ++it) {
        packages.push_back(index->packages[it->second]);
    }
    return packages;
}

std::optional<MD5Digest> DpkgDatabase::recordedDigest(std::string_view package, std::string_view path) {
    const auto checksums = checksumsOf(package);
    const auto found = checksums->find(canonical(path));
    if (found == checksums->end()) return std::nullopt;
    return found->second;
}

std::shared_ptr<const DpkgDatabase::Checksums> DpkgDatabase::checksumsOf(std::string_view package) {
    // The index's version decides whether checksums read earlier still hold.
    currentIndex();
    {
        std::lock_guard lock(state_);
        if (const auto found = checksums_.find(package); found != checksums_.end()) return found->second;
    }
    auto checksums = std::make_shared<Checksums>();
    // A package name is a file name in the database: nothing may lead out of it.
    if (package.find('/') == std::string_view::npos && package != "." && package != "..") {
        const auto content = fileContent(infoDirectory_ / (std::string(package) + std::string(checksumsSuffix)));
        forEachLine(content.value_or(""), [&](std::string_view line) {
            // "<32 hexadecimal digits>  <path without its leading slash>"
            const auto digest = parseMD5(line.substr(0, std::min<std::size_t>(32, line.size())));
            const auto pathStart = line.find_first_not_of(' ', 32);
            if (!digest || pathStart == std::string_view::npos || pathStart == 32) return;
            checksums->emplace(canonical("/" + std::string(line.substr(pathStart))), *digest);
        });
    }
    std::lock_guard lock(state_);
    return checksums_.emplace(std::string(package), std::move(checksums)).first->second;
}

}  // namespace tolva::platform
