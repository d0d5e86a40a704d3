#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "identity/AppIdentity.h"

namespace tolva::platform {
class DpkgDatabase;
}

namespace sentora {

// What installed a program, and which version of it is installed now.
struct InstalledApp {
    // The package, Flatpak app or snap: the name the vulnerability look-up knows it by.
    std::string id;
    // The maker's own version, without what the packaging adds.
    std::string version;

    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

// Finds what installed the programs the user's traffic came from. Reads package databases, so
// it may take a while: call it off the GUI thread.
class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // One answer per app, in order; none for a program that nothing installed.
    virtual std::vector<std::optional<InstalledApp>> find(std::span<const tolva::AppIdentity> apps) = 0;
};

// The maker's version inside a Debian version: no epoch ("1:"), no Debian revision (from the
// last "-"), and no repackaging marks ("+dfsg…", "~deb…").
std::string upstreamVersion(std::string_view debianVersion);

// The machine's installers: dpkg for packaged programs (the package that lists the executable and
// its installed version), the system's Flatpak installation and snapd for apps they run (their
// app's metadata names the version).
class SystemInstalledApps final : public InstalledApps {
public:
    struct Locations {
        std::filesystem::path dpkgStatus = "/var/lib/dpkg/status";
        std::filesystem::path flatpakApps = "/var/lib/flatpak/app";
        std::filesystem::path snaps = "/snap";
    };

    SystemInstalledApps(std::shared_ptr<tolva::platform::DpkgDatabase> packages, Locations locations);
    SystemInstalledApps();

    // InstalledApps
    std::vector<std::optional<InstalledApp>> find(std::span<const tolva::AppIdentity> apps) override;

    // The first release version an app's metainfo names ("<release version=…>").
    static std::optional<std::string> metainfoVersion(std::string_view xml);
    // The "version:" of a snap's meta/snap.yaml.
    static std::optional<std::string> snapVersion(std::string_view yaml);

private:
    std::optional<InstalledApp> flatpak(const std::string& id) const;
    std::optional<InstalledApp> snap(const std::string& name) const;

    std::shared_ptr<tolva::platform::DpkgDatabase> packages_;
    Locations locations_;
};

}  // namespace sentora
