#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CodeSigning.h"
#include "DistributionPackages.h"
#include "DpkgDatabase.h"
#include "ImageDigests.h"

namespace tolva::platform {

// Code signing by provenance. A file that a Debian package installed is that package's code,
// proven when its bytes match the checksum the package recorded: the distribution's own (no
// team) when the distribution ships that package (DistributionPackages) and the file sits at a
// system path, else "from a package" (the team "package"). A Flatpak app or a snap is its app id
// with the team "flatpak" or "snap", but only on evidence no user can forge: the program that
// runs is a root-owned file that the system installation deployed for that very app (Flatpak),
// or that lies on that snap's own read-only image, in a process that snapd's AppArmor profile
// confines (snap). A sandbox claim without that evidence is passed over, and the program is
// judged as the file it runs. Anything else carries no identity.
class PackageProvenance final : public CodeSigning {
public:
    struct Locations {
        // The system-wide Flatpak installation (a user's own, in their home, proves nothing).
        std::filesystem::path flatpakSystemInstallation = "/var/lib/flatpak";
        std::filesystem::path mountInfo = "/proc/self/mountinfo";
        // Where snapd mounts each snap's read-only image.
        std::string snapMounts = "/snap/";
    };

    // The publisher of packaged code that is not the distribution's own.
    static constexpr std::string_view packageTeam = PublisherTeam::package;

    PackageProvenance(std::shared_ptr<DpkgDatabase> packages, std::shared_ptr<DistributionPackages> distribution,
                      std::shared_ptr<ImageDigests> digests, Locations locations);
    // The machine's own package database, Flatpak installation and mounts.
    PackageProvenance();
    ~PackageProvenance() override;

    // CodeSigning
    std::optional<Code> staticCode(const std::string& path) override;
    SigningInformation signingInformation(const Code& code) override;
    bool satisfies(const Code& code, const CodeRequirement& requirement) override;
    void prepare() override;

private:
    bool isPackagedFile(const Code& code, const std::string& package);
    // The code's sandbox claim, when the evidence holds it up.
    const SandboxClaim* provenSandbox(const Code& code) const;
    bool isFlatpakFile(const Code& code, const SandboxClaim& claim) const;
    bool isSnapFile(const Code& code, const SandboxClaim& claim) const;

    bool isDistributions(const std::string& path, std::string_view package);

    std::shared_ptr<DpkgDatabase> packages_;
    std::shared_ptr<DistributionPackages> distribution_;
    std::shared_ptr<ImageDigests> digests_;
    Locations locations_;
    std::once_flag preparing_;
    std::thread reading_;  // the first read of the distribution's packages
};

}  // namespace tolva::platform
