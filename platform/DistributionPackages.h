#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::platform {

// Which installed packages the distribution itself ships, as apt records it: an installed
// version that a package list of the distribution's own archive (its release file's "Origin")
// offers, or an older one of a package that only the distribution offers (installed before its
// last update). A package that another archive offers at the installed version (a vendor's
// build of a program the distribution also has), or that no archive of the distribution lists,
// is not. Read again when dpkg's status or apt's lists change. Safe to use from many threads.
class DistributionPackages {
public:
    struct Locations {
        std::filesystem::path dpkgStatus = "/var/lib/dpkg/status";
        std::filesystem::path aptLists = "/var/lib/apt/lists";
        // The archive origins that are the distribution's own.
        std::vector<std::string> origins = systemOrigins();
    };

    // The origin of this system's distribution, from the "ID" of /etc/os-release ("debian" →
    // "Debian").
    static std::vector<std::string> systemOrigins(const std::filesystem::path& osRelease = "/etc/os-release");

    DistributionPackages();
    explicit DistributionPackages(Locations locations);
    ~DistributionPackages();

    // Whether `package` (as dpkg names it: "curl", "libc6:amd64") is the distribution's.
    bool ships(std::string_view package);
    // Reads everything now if it changed since it was last read.
    void refresh() { current(); }

    // How many times everything was read, the first time included.
    std::uint64_t reads() const;

private:
    struct Table;

    std::shared_ptr<const Table> current();
    std::shared_ptr<const Table> read(std::int64_t version) const;
    std::int64_t versionNow() const;

    const Locations locations_;
    std::mutex reading_;  // held while everything is read
    mutable std::mutex state_;
    std::shared_ptr<const Table> table_;
    std::uint64_t reads_ = 0;
};

}  // namespace tolva::platform
