#include "PackageProvenance.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "KernelFiles.h"
#include "MountTable.h"
#include "SystemPath.h"

namespace tolva::platform {
namespace {

constexpr std::string_view flatpakTeam = PublisherTeam::flatpak;
constexpr std::string_view snapTeam = PublisherTeam::snap;

// dpkg names the lists of multi-arch packages "libc6:amd64"; the package is "libc6".
std::string_view packageName(std::string_view listed) { return listed.substr(0, listed.find(':')); }

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto normalPath = path.lexically_normal().string();
    auto normalFolder = folder.lexically_normal().string();
    if (!normalFolder.ends_with('/')) normalFolder += '/';
    return normalPath.starts_with(normalFolder);
}

}  // namespace

PackageProvenance::PackageProvenance(std::shared_ptr<DpkgDatabase> packages,
                                     std::shared_ptr<DistributionPackages> distribution,
                                     std::shared_ptr<ImageDigests> digests, Locations locations)
    : packages_(std::move(packages)),
      distribution_(std::move(distribution)),
      digests_(std::move(digests)),
      locations_(std::move(locations)) {}

PackageProvenance::PackageProvenance()
    : PackageProvenance(std::make_shared<DpkgDatabase>(), std::make_shared<DistributionPackages>(),
                        std::make_shared<ImageDigests>(), Locations{}) {}

std::optional<Code> PackageProvenance::staticCode(const std::string& path) {
    auto image = CodeImage::open(path);
    if (!image) return std::nullopt;
    Code code;
    code.path = path;
    code.image = std::move(*image);
    return code;
}

SigningInformation PackageProvenance::signingInformation(const Code& code) {
    if (const auto* sandbox = provenSandbox(code)) {
        const bool flatpak = sandbox->kind == SandboxClaim::Kind::flatpak;
        return {sandbox->appID, std::string(flatpak ? flatpakTeam : snapTeam), false};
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
    auto name = std::string(packageName(owner));
    if (isDistributions(code.path, name)) return {std::move(name), std::nullopt, true};
    return {std::move(name), std::string(packageTeam), false};
}

bool PackageProvenance::isDistributions(const std::string& path, std::string_view package) {
    return isSystemPath(path) && distribution_->ships(package);
}

bool PackageProvenance::satisfies(const Code& code, const CodeRequirement& requirement) {
    const auto* sandbox = provenSandbox(code);
    if (!requirement.teamIdentifier) {
        return !sandbox && isDistributions(code.path, requirement.identifier) &&
               isPackagedFile(code, requirement.identifier);
    }
    const auto& team = *requirement.teamIdentifier;
    if (team == packageTeam) {
        return !sandbox && !isDistributions(code.path, requirement.identifier) &&
               isPackagedFile(code, requirement.identifier);
    }
    if (!sandbox || sandbox->appID != requirement.identifier) return false;
    const auto kind = sandbox->kind;
    return (team == flatpakTeam && kind == SandboxClaim::Kind::flatpak) ||
           (team == snapTeam && kind == SandboxClaim::Kind::snap);
}

const SandboxClaim* PackageProvenance::provenSandbox(const Code& code) const {
    if (!code.sandbox) return nullptr;
    const auto& claim = *code.sandbox;
    const bool proven =
        claim.kind == SandboxClaim::Kind::flatpak ? isFlatpakFile(code, claim) : isSnapFile(code, claim);
    return proven ? &claim : nullptr;
}

PackageProvenance::~PackageProvenance() {
    if (reading_.joinable()) reading_.join();
}

void PackageProvenance::prepare() {
    std::call_once(preparing_, [this] {
        // Both read side by side: the first program resolved waits for the longer, not for both.
        reading_ = std::thread([distribution = distribution_] { distribution->refresh(); });
        packages_->keepCurrent([distribution = distribution_] { distribution->refresh(); });
    });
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

// The program is the very file that the system installation deployed for the app (under /app).
// The sandbox's description alone proves nothing: a process can write one into a namespace of
// its own, naming any folder. The runtime's files (under /usr) serve every app alike, so running
// one proves no app; such a program is judged as the file it is.
bool PackageProvenance::isFlatpakFile(const Code& code, const SandboxClaim& claim) const {
    constexpr std::string_view appFolder = "/app/";
    if (!code.image || claim.appPath.empty() || !code.path.starts_with(appFolder)) return false;
    const auto deployment = locations_.flatpakSystemInstallation / "app" / claim.appID;
    if (!isInside(claim.appPath, deployment)) return false;
    const auto hostFile = (std::filesystem::path(claim.appPath) / std::string_view(code.path).substr(appFolder.size()))
                              .lexically_normal();
    if (!isInside(hostFile, deployment)) return false;
    struct stat deployed {};
    if (::stat(hostFile.c_str(), &deployed) != 0 || deployed.st_uid != 0) return false;
    const auto& running = code.image->identity();
    return deployed.st_dev == running.device && deployed.st_ino == running.inode && code.image->owner() == 0;
}

// The program is a root-owned file on the read-only image snapd mounted for that very snap, at
// /snap/<name>/<revision>.
bool PackageProvenance::isSnapFile(const Code& code, const SandboxClaim& claim) const {
    if (!code.image || code.image->owner() != 0) return false;
    const auto mountInfo = readKernelFile(locations_.mountInfo);
    if (!mountInfo) return false;
    const auto snapFolder = locations_.snapMounts + claim.appID + "/";
    const auto device = code.image->identity().device;
    const auto table = MountTable::parse(*mountInfo);
    for (const auto& mount : table.mounts()) {
        if (mount.device() != device || !mount.mountPoint.starts_with(snapFolder)) continue;
        const auto revision = std::string_view(mount.mountPoint).substr(snapFolder.size());
        if (!revision.empty() && revision.find('/') == std::string_view::npos) return true;
    }
    return false;
}

}  // namespace tolva::platform
