#include "attribution/IdentityResolver.h"

#include <spdlog/spdlog.h>

#include <cerrno>

#include "CodeSigning.h"
#include "ExecutedPrograms.h"
#include "Log.h"
#include "PackageProvenance.h"
#include "ProcessCode.h"
#include "SystemPath.h"
#include "Volumes.h"
#include "attribution/AuditToken.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

constexpr std::string_view noIdentityMessage = "no signing identity for pid {}; using path {}";

// Whether a process runs the program it ran when its identity was made. A running program's file
// cannot be rewritten (the kernel refuses writes to it), so the same file in the same state is
// the same program; its change time is left out, since it moves when an upgrade takes the file's
// name away from under a program that keeps running.
bool sameProgram(const platform::FileIdentity& left, const platform::FileIdentity& right) {
    return left.device == right.device && left.inode == right.inode && left.size == right.size &&
           left.modifiedNanoseconds == right.modifiedNanoseconds;
}

AppIdentity unsignedIdentity(std::string path, bool isPlatformBinary = false, bool signatureInvalid = false) {
    return {std::nullopt, std::nullopt, std::move(path), isPlatformBinary, signatureInvalid};
}

AppIdentity signedIdentity(std::string identifier, std::optional<std::string> team, std::string path,
                           bool isPlatformBinary) {
    return {std::move(identifier), std::move(team), std::move(path), isPlatformBinary, false};
}

}  // namespace

IdentityResolver::Platform IdentityResolver::Platform::system(std::size_t processFolders) {
    return {std::make_shared<platform::LinuxProcessCode>("/proc", processFolders),
            std::make_shared<platform::PackageProvenance>(), std::make_shared<platform::LinuxVolumes>()};
}

IdentityResolver::IdentityResolver(Platform platform, std::shared_ptr<spdlog::logger> log)
    : platform_(std::move(platform)), log_(log ? std::move(log) : platform::logger("identity")) {}

IdentityResolver::~IdentityResolver() = default;

ResolvedIdentity IdentityResolver::resolve(std::optional<std::span<const std::uint8_t>> auditToken,
                                           const std::optional<RecordedProgram>& program) {
    const auto token = auditToken ? AuditToken::read(*auditToken) : std::nullopt;
    if (!token) return {.app = AppIdentity::unknown, .unidentified = true};
    const Key key{token->pid, token->pidVersion};
    if (program) return resolveRecorded(key, *token, *program);
    // Read before the identity is made: a program executed after this read fails the check of
    // the next flow rather than inheriting this identity.
    const auto executable = platform_.processes->executableIdentity(key.pid, key.pidVersion);
    if (auto found = cached(key, *token, executable)) return std::move(*found);

    // Two threads may both resolve a new process here; they store equal identities.
    AppIdentity identity = resolveUncached(key);
    if (identity == AppIdentity::unknown) return {identity, key.pid, token->uid, std::nullopt, true};
    // A process whose program cannot be read is not cached: nothing could tell its next program.
    if (!executable) return {std::move(identity), key.pid, token->uid, std::nullopt};
    store(key, Cached{identity, *executable}, std::nullopt);
    return {std::move(identity), key.pid, token->uid, executable};
}

std::optional<ResolvedIdentity> IdentityResolver::known(std::optional<std::span<const std::uint8_t>> auditToken,
                                                        const std::optional<RecordedProgram>& program) {
    const auto token = auditToken ? AuditToken::read(*auditToken) : std::nullopt;
    if (!token) return ResolvedIdentity{.app = AppIdentity::unknown, .unidentified = true};
    const Key key{token->pid, token->pidVersion};
    if (program) return cachedRecorded(key, *token, *program);
    return cached(key, *token, platform_.processes->executableIdentity(key.pid, key.pidVersion));
}

std::optional<ResolvedIdentity> IdentityResolver::cached(const Key& key, const AuditToken& token,
                                                         const std::optional<platform::FileIdentity>& executable) {
    if (!executable) return std::nullopt;
    std::lock_guard lock(lock_);
    const auto found = cache_.find(key);
    if (found == cache_.end() || !sameProgram(found->second.executable, *executable)) return std::nullopt;
    return ResolvedIdentity{found->second.identity, key.pid, token.uid, executable};
}

// Asks the system nothing: the record says which file made the flow.
std::optional<ResolvedIdentity> IdentityResolver::cachedRecorded(const Key& key, const AuditToken& token,
                                                                 const RecordedProgram& program) {
    std::lock_guard lock(lock_);
    if (const auto found = cache_.find(key); found != cache_.end() && program.isFile(found->second.executable)) {
        return ResolvedIdentity{found->second.identity, key.pid, token.uid, found->second.executable};
    }
    if (const auto found = programs_.find(program); found != programs_.end()) {
        return ResolvedIdentity{found->second.identity, key.pid, token.uid, found->second.executable};
    }
    return std::nullopt;
}

ResolvedIdentity IdentityResolver::resolveRecorded(const Key& key, const AuditToken& token,
                                                   const RecordedProgram& program) {
    if (auto found = cachedRecorded(key, token, program)) return std::move(*found);
    if (auto made = madeFromRecorded(key, program); made && made->identity != AppIdentity::unknown) {
        store(key, *made, program);
        return {std::move(made->identity), key.pid, token.uid, made->executable};
    }
    log_->debug("pid {} no longer runs the program it made a flow with; the flow is an unidentified program's",
                key.pid);
    return {AppIdentity::unknown, key.pid, token.uid, std::nullopt, true};
}

// Only from the recorded file: what the process runs now (it may have executed another program
// since), else what its last captured exec opened, else the last exec of that file captured in
// its mount namespace; short of descriptors, its path, read without one, while the file it names
// is still that one (read in this order, an exec in between is seen). Nothing when none of them
// is the file.
std::optional<IdentityResolver::Cached> IdentityResolver::madeFromRecorded(const Key& key,
                                                                           const RecordedProgram& program) {
    const auto code = platform_.processes->guestCode(key.pid, key.pidVersion);
    if (code && code->image && program.isFile(code->image->identity())) {
        return Cached{identityFromCode(*code), code->image->identity()};
    }
    if (!code && (code.error() == EMFILE || code.error() == ENFILE)) {
        sayIfShortOfDescriptors(code.error());
        const auto path = platform_.processes->executablePath(key.pid, key.pidVersion);
        const auto now = platform_.processes->executableIdentity(key.pid, key.pidVersion);
        if (path && now && program.isFile(*now)) return Cached{identityFromPath(key.pid, *path), *now};
    }
    if (!platform_.executed) return std::nullopt;
    const auto executed = platform_.executed->code(key.pid, key.pidVersion);
    if (executed && executed->image && program.isFile(executed->image->identity())) {
        return Cached{identityFromCode(*executed), executed->image->identity()};
    }
    // Its exec went by uncaptured (it ran and exited within moments on a busy machine), or it has
    // executed another program since: another process's exec of the very file names it too.
    const auto other = platform_.executed->codeOfFile(
        program.mountNamespace, [&](const platform::FileIdentity& file) { return program.isFile(file); });
    if (other && other->image) return Cached{identityFromCode(*other), other->image->identity()};
    return std::nullopt;
}

void IdentityResolver::store(const Key& key, const Cached& cached, const std::optional<RecordedProgram>& program) {
    std::lock_guard lock(lock_);
    if (cache_.size() > identityCacheLimit) cache_.clear();
    cache_.insert_or_assign(key, cached);
    if (!program) return;
    if (programs_.size() > identityCacheLimit) programs_.clear();
    programs_.insert_or_assign(*program, cached);
}

void IdentityResolver::sayIfShortOfDescriptors(int error) {
    if (error != EMFILE && error != ENFILE) return;
    std::call_once(shortOfDescriptors_, [this] {
        log_->critical("out of file descriptors: programs are named by their paths alone while it lasts");
    });
}

void IdentityResolver::prepare() { platform_.signing->prepare(); }

AppIdentity IdentityResolver::resolveUncached(const Key& key) {
    AppIdentity identity = signingInfo(key);
    if (identity.path != AppIdentity::unknown.path) return identity;
    return identityFromPath(key);
}

// The identity of the code the process runs, judged by the bytes that run.
AppIdentity IdentityResolver::signingInfo(const Key& key) {
    const auto code = platform_.processes->guestCode(key.pid, key.pidVersion);
    if (!code && code.error() == ESRCH && platform_.executed) {
        // Exited already: judged by what it executed, as the exec was captured.
        if (const auto executed = platform_.executed->code(key.pid, key.pidVersion)) return identityFromCode(*executed);
    }
    if (!code) {
        sayIfShortOfDescriptors(code.error());
        log_->error("guest code lookup failed: {}", code.error());
        return AppIdentity::unknown;
    }
    return identityFromCode(*code);
}

// The process could not be inspected as a whole: what its executable's path alone can say.
AppIdentity IdentityResolver::identityFromPath(const Key& key) {
    const auto path = platform_.processes->executablePath(key.pid, key.pidVersion);
    if (!path) {
        // A bare process id names no program: no rule could hold for it.
        log_->error("no program can be read for pid {}; its flow is an unidentified program's", key.pid);
        return AppIdentity::unknown;
    }
    return identityFromPath(key.pid, *path);
}

AppIdentity IdentityResolver::identityFromPath(std::int32_t pid, const std::string& path) {
    if (const auto code = platform_.signing->staticCode(path)) {
        auto identity = identityFromCode(*code);
        if (identity.path != AppIdentity::unknown.path) return identity;
    }
    auto text = unicode::repairingUTF8(path);
    if (platform::isSystemPath(path)) return unsignedIdentity(std::move(text), true);
    log_->error(noIdentityMessage, pid, text);
    return unsignedIdentity(std::move(text));
}

// What the code claims, believed only as far as it proves it: an identity with a signing
// identifier always carries a proven claim, and a claim that fails its proof marks the
// signature invalid.
AppIdentity IdentityResolver::identityFromCode(const platform::Code& code) {
    std::string path = code.path.empty() ? AppIdentity::unknown.path : unicode::repairingUTF8(code.path);
    auto& signing = *platform_.signing;
    const auto information = signing.signingInformation(code);
    if (!information.identifier) return unsignedIdentity(std::move(path));
    const auto& identifier = *information.identifier;

    const bool platformProven = signing.satisfies(code, platform::CodeRequirement::platform(identifier));
    if (information.isPlatform) {
        if (platformProven) return signedIdentity(identifier, std::nullopt, std::move(path), true);
        return unsignedIdentity(std::move(path), false, true);
    }
    if (platformProven) return signedIdentity(identifier, std::nullopt, std::move(path), true);
    if (!information.teamIdentifier) return unsignedIdentity(std::move(path));
    const auto& team = *information.teamIdentifier;
    if (signing.satisfies(code, platform::CodeRequirement::developer(identifier, team))) {
        return signedIdentity(identifier, team, std::move(path), false);
    }
    return unsignedIdentity(std::move(path), false, true);
}

bool IdentityResolver::isOnExternalDrive(std::string_view executablePath) {
    if (executablePath.empty()) return false;
    const auto volume = platform_.volumes->volumePath(executablePath);
    if (!volume) return false;
    {
        std::lock_guard lock(volumeLock_);
        if (const auto found = externalVolumes_.find(*volume); found != externalVolumes_.end()) return found->second;
    }
    bool external = false;
    if (const auto flags = platform_.volumes->flags(*volume); flags && (flags->removable || flags->ejectable)) {
        external = flags->internal == false;
    }
    std::lock_guard lock(volumeLock_);
    if (externalVolumes_.size() > volumeCacheLimit) externalVolumes_.clear();
    externalVolumes_.insert_or_assign(*volume, external);
    return external;
}

}  // namespace tolva
