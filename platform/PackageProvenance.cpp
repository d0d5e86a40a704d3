#include "PackageProvenance.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "KernelFiles.h"
#include "MountTable.h"
#include "SystemPath.h"

namespace tolva::platform {
namespace {

constexpr std::string_view flatpakTeam = "flatpak";
constexpr std::string_view snapTeam = "snap";
constexpr std::string_view userFlatpakInstallation = ".local/share/flatpak";

// dpkg names the lists of multi-arch packages "libc6:amd64"; the package is "libc6".
std::string_view packageName(std::string_view listed) { return listed.substr(0, listed.find(':')); }

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto normalPath = path.lexically_normal().string();
    auto normalFolder = folder.lexically_normal().string();
    if (!normalFolder.ends_with('/')) normalFolder += '/';
    return normalPath.starts_with(normalFolder);
}

std::optional<std::filesystem::path> homeOf(std::uint32_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16 * 1024);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

PackageProvenance::PackageProvenance(std::shared_ptr<DpkgDatabase> packages, std::shared_ptr<ImageDigests> digests,
                                     Locations locations)
    : packages_(std::move(packages)), digests_(std::move(digests)), locations_(std::move(locations)) {}

PackageProvenance::PackageProvenance()
    : PackageProvenance(std::make_shared<DpkgDatabase>(), std::make_shared<ImageDigests>(), Locations{}) {}

std::optional<Code> PackageProvenance::staticCode(const std::string& path) {
    auto image = CodeImage::open(path);
    if (!image) return std::nullopt;
    Code code;
    code.path = path;
    code.image = std::move(*image);
    return code;
}

SigningInformation PackageProvenance::signingInformation(const Code& code) {
    if (code.sandbox) {
        const bool flatpak = code.sandbox->kind == SandboxClaim::Kind::flatpak;
        return {code.sandbox->appID, std::string(flatpak ? flatpakTeam : snapTeam), false};
    }
    if (code.path.empty()) return {};
    const auto owners = packages_->owners(code.path);
    if (owners.empty()) return {};
    // A diverted file is listed by two packages: the one whose checksum it carries made it.
    std::string_view owner = owners.front();
    if (owners.size() > 1 && code.image) {
        if (const auto digest = digests_->digest(*code.image)) {
            for (const auto& candidate : owners) {
                if (packages_->recordedDigest(candidate, code.path) == digest) owner = candidate;
            }
        }
    }
    return {std::string(packageName(owner)), std::nullopt, isSystemPath(code.path)};
}

bool PackageProvenance::satisfies(const Code& code, const CodeRequirement& requirement) {
    if (!requirement.teamIdentifier) {
        return !code.sandbox && isSystemPath(code.path) && isPackagedFile(code, requirement.identifier);
    }
    if (!code.sandbox || code.sandbox->appID != requirement.identifier) return false;
    const auto kind = code.sandbox->kind;
    if (*requirement.teamIdentifier == flatpakTeam && kind == SandboxClaim::Kind::flatpak) {
        return isFlatpakFile(code, *code.sandbox);
    }
    if (*requirement.teamIdentifier == snapTeam && kind == SandboxClaim::Kind::snap) return isSnapFile(code);
    return false;
}

// The running bytes match the checksum that `package` recorded for the path.
bool PackageProvenance::isPackagedFile(const Code& code, const std::string& package) {
    if (!code.image) return false;
    for (const auto& owner : packages_->owners(code.path)) {
        if (packageName(owner) != package) continue;
        const auto recorded = packages_->recordedDigest(owner, code.path);
        if (!recorded) continue;
        const auto digest = digests_->digest(*code.image);
        return digest && *digest == *recorded;
    }
    return false;
}

// The program is the very file that an installation of the app (for /app) or of a runtime (for
// /usr) deployed. The sandbox's description alone proves nothing: a process can write one into
// a namespace of its own.
bool PackageProvenance::isFlatpakFile(const Code& code, const SandboxClaim& claim) const {
    if (!code.image) return false;
    struct Deployment {
        std::string_view insidePrefix;
        const std::string& hostFolder;
        std::filesystem::path installationFolder;
    };
    const Deployment deployments[] = {
        {"/app/", claim.appPath, std::filesystem::path("app") / claim.appID},
        {"/usr/", claim.runtimePath, "runtime"},
    };
    std::vector<std::filesystem::path> installations = {locations_.flatpakSystemInstallation};
    if (code.ownerUID) {
        if (const auto home = homeOf(*code.ownerUID)) installations.push_back(*home / userFlatpakInstallation);
    }
    for (const auto& deployment : deployments) {
        if (!code.path.starts_with(deployment.insidePrefix) || deployment.hostFolder.empty()) continue;
        bool installed = false;
        for (const auto& installation : installations) {
            installed = installed || isInside(deployment.hostFolder, installation / deployment.installationFolder);
        }
        if (!installed) return false;
        const auto hostFile = std::filesystem::path(deployment.hostFolder) /
                              std::string_view(code.path).substr(deployment.insidePrefix.size());
        const auto deployed = FileIdentity::ofPath(hostFile.lexically_normal());
        return deployed && *deployed == code.image->identity();
    }
    return false;
}

// The program lies on one of the read-only images that only snapd mounts under /snap.
bool PackageProvenance::isSnapFile(const Code& code) const {
    if (!code.image) return false;
    const auto mountInfo = readKernelFile(locations_.mountInfo);
    if (!mountInfo) return false;
    return MountTable::parse(*mountInfo).hasMountOfDeviceUnder(code.image->identity().device, locations_.snapMounts);
}

}  // namespace tolva::platform
