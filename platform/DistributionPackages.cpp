/*
 * Joins dpkg's list of installed versions with the package lists apt has downloaded, and keeps the
 * resulting set of names in an immutable table. Each query first derives a version from two
 * modification times and reuses the table while that version holds. Otherwise one thread reads
 * everything again: the installed packages, then the release files to learn whose archive is
 * whose, then the package lists. Callers hold the table through a shared pointer, so replacing it
 * does not disturb a query in progress.
 */
#include "DistributionPackages.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "ControlFile.h"
#include "DebianVersion.h"

namespace tolva::platform {
namespace {

std::int64_t modifiedNanoseconds(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return -1;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// "libc6:amd64" → "libc6".
std::string_view packageName(std::string_view listed) { return listed.substr(0, listed.find(':')); }

// An archive's lists share the start of its release file's name:
// "<site>_dists_bookworm_InRelease" and "<site>_dists_bookworm_main_binary-amd64_Packages.lz4".
struct Archive {
    std::string prefix;
    bool distributions = false;
};

std::vector<Archive> archivesIn(const std::filesystem::path& lists, const std::vector<std::string>& origins) {
    std::vector<Archive> archives;
    std::error_code error;
    for (std::filesystem::directory_iterator it(lists, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        std::string prefix;
        for (const std::string_view suffix : {"_InRelease", "_Release"}) {
            // The + 1 keeps the underscore: "x_dists_bookworm_InRelease" gives
            // "x_dists_bookworm_", which does not match the lists of "bookworm-updates".
            if (name.ends_with(suffix)) prefix = name.substr(0, name.size() - suffix.size() + 1);
        }
        if (prefix.empty()) continue;
        std::string origin;
        constexpr std::array<std::string_view, 1> fields = {"Origin"};
        readControlFile(it->path(), fields, [&origin](std::span<const std::string> values) {
            // A signed InRelease file has further stanzas around the real one, for its hash line
            // and signature; their empty Origin must not erase the one found.
            if (!values[0].empty()) origin = values[0];
        });
        // Other archives are kept as well, since their lists can show that an installed version
        // came from elsewhere.
        archives.push_back({prefix, std::ranges::find(origins, origin) != origins.end()});
    }
    return archives;
}

}  // namespace

struct DistributionPackages::Table {
    std::int64_t version = -1;
    std::unordered_set<std::string> shipped;
};

std::vector<std::string> DistributionPackages::systemOrigins(const std::filesystem::path& osRelease) {
    std::ifstream file(osRelease);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.starts_with("ID=")) continue;
        auto id = line.substr(3);
        std::erase(id, '"');
        // With no origin, no archive counts as the distribution's own unless the caller names one.
        if (id.empty()) break;
        id[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(id[0])));
        return {id};
    }
    return {};
}

DistributionPackages::DistributionPackages() : DistributionPackages(Locations{}) {}

DistributionPackages::DistributionPackages(Locations locations) : locations_(std::move(locations)) {}

DistributionPackages::~DistributionPackages() = default;

std::int64_t DistributionPackages::versionNow() const {
    // Both change with every install (dpkg replaces its status file) and every list update.
    return modifiedNanoseconds(locations_.dpkgStatus) ^ (modifiedNanoseconds(locations_.aptLists) << 1);
}

bool DistributionPackages::ships(std::string_view package) {
    const auto table = current();
    return table->shipped.contains(std::string(packageName(package)));
}

std::uint64_t DistributionPackages::reads() const {
    std::lock_guard lock(state_);
    return reads_;
}

// Checks the version, waits for any reader at work, then checks again, so threads that meet the
// same change share one read. reading_ is taken before state_, and state_ is not held during the
// read, so reads() never waits for the files.
std::shared_ptr<const DistributionPackages::Table> DistributionPackages::current() {
    const auto version = versionNow();
    {
        std::lock_guard lock(state_);
        if (table_ && table_->version == version) return table_;
    }
    std::lock_guard reading(reading_);
    {
        std::lock_guard lock(state_);
        if (table_ && table_->version == version) return table_;
    }
    // The version was taken before the files are read, so a change made meanwhile shows up as a
    // mismatch on the next call.
    auto table = read(version);
    std::lock_guard lock(state_);
    ++reads_;
    table_ = table;
    return table;
}

std::shared_ptr<const DistributionPackages::Table> DistributionPackages::read(std::int64_t version) const {
    // What dpkg installed: name → version.
    std::unordered_map<std::string, std::string> installed;
    constexpr std::array<std::string_view, 3> statusFields = {"Package", "Status", "Version"};
    readControlFile(locations_.dpkgStatus, statusFields, [&installed](std::span<const std::string> values) {
        // The leading space matters: "install ok installed" passes, while "half-installed" does
        // not. Architectures of one package share an entry, and the last stanza read sets its
        // version.
        if (values[1].ends_with(" installed") && !values[0].empty()) installed[values[0]] = values[2];
    });

    // What each archive offers of those: the distribution's exact versions and newest version,
    // and the exact versions any other archive offers.
    struct Offers {
        bool distributionExact = false;
        bool elsewhereExact = false;
        bool distributionNewer = false;
    };
    std::unordered_map<std::string, Offers> offers;
    // Collected in a pass of its own because a directory has no set order: a package list may come
    // up before its release file.
    const auto archives = archivesIn(locations_.aptLists, locations_.origins);
    std::error_code error;
    for (std::filesystem::directory_iterator it(locations_.aptLists, error), end; !error && it != end;
         it.increment(error)) {
        const auto name = it->path().filename().string();
        if (name.find("_Packages") == std::string::npos) continue;
        const auto archive =
            std::ranges::find_if(archives, [&](const Archive& a) { return name.starts_with(a.prefix); });
        // A list without a release file has no known origin and counts for neither side.
        if (archive == archives.end()) continue;
        const bool distributions = archive->distributions;
        constexpr std::array<std::string_view, 2> listFields = {"Package", "Version"};
        readControlFile(it->path(), listFields, [&](std::span<const std::string> values) {
            const auto found = installed.find(values[0]);
            if (found == installed.end()) return;
            auto& offer = offers[values[0]];
            // Versions match by order, not by text; a negative result means the archive's version
            // is newer than the installed one.
            const int order = compareDebianVersions(found->second, values[1]);
            if (order == 0) (distributions ? offer.distributionExact : offer.elsewhereExact) = true;
            if (order < 0 && distributions) offer.distributionNewer = true;
        });
    }

    auto table = std::make_shared<Table>();
    table->version = version;
    for (const auto& [package, offer] : offers) {
        // Installed 1.2-1 while the distribution lists 1.2-2 counts as shipped, unless another
        // archive offers 1.2-1. An exact match in the distribution's own list decides by itself. A
        // version newer than all of the distribution's sets neither of its flags and is left out.
        if (offer.distributionExact || (offer.distributionNewer && !offer.elsewhereExact))
            table->shipped.insert(package);
    }
    return table;
}

}  // namespace tolva::platform
