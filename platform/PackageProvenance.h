#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "CodeSigning.h"
#include "DpkgDatabase.h"
#include "ImageDigests.h"

namespace tolva::platform {

// Code signing by provenance. A file that a Debian package installed is that package's code
// (no team), the distribution's own when it sits at a system path, and proven when its bytes
// match the checksum the package recorded. A Flatpak app or a snap is its app id with the team
// "flatpak" or "snap", proven when the program that runs is a file of that app's installation
// (Flatpak) or of a snap's read-only image (snap). Anything else carries no identity.
class PackageProvenance final : public CodeSigning {
public:
    struct Locations {
        // The system-wide Flatpak installation; a user's own is ~/.local/share/flatpak.
        std::filesystem::path flatpakSystemInstallation = "/var/lib/flatpak";
        std::filesystem::path mountInfo = "/proc/self/mountinfo";
        // Where snapd mounts each snap's read-only image.
        std::string snapMounts = "/snap/";
    };

    PackageProvenance(std::shared_ptr<DpkgDatabase> packages, std::shared_ptr<ImageDigests> digests,
                      Locations locations);
    // The machine's own package database, Flatpak installation and mounts.
    PackageProvenance();

    // CodeSigning
    std::optional<Code> staticCode(const std::string& path) override;
    SigningInformation signingInformation(const Code& code) override;
    bool satisfies(const Code& code, const CodeRequirement& requirement) override;

private:
    bool isPackagedFile(const Code& code, const std::string& package);
    bool isFlatpakFile(const Code& code, const SandboxClaim& claim) const;
    bool isSnapFile(const Code& code) const;

    std::shared_ptr<DpkgDatabase> packages_;
    std::shared_ptr<ImageDigests> digests_;
    Locations locations_;
};

}  // namespace tolva::platform
