#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CodeImage.h"
#include "ProcessCode.h"
#include "attribution/IdentityResolving.h"
#include "foundation/Hashing.h"
#include "identity/AppIdentity.h"

namespace spdlog {
class logger;
}

namespace tolva::platform {
class CodeSigning;
class ExecutedPrograms;
class Volumes;
struct Code;
}  // namespace tolva::platform

namespace tolva {

struct AuditToken;

// Charges flows to programs: turns a flow's audit token into the signing identity of the program
// the process runs, proven where its provenance can be (see platform::CodeSigning), else what its
// path says, and caches it per process incarnation and the file it runs: a process that executes
// another program keeps its id and start time, so the file is checked again before a cached
// identity is given out. Where the source recorded the program that made the flow, the flow is
// that program's: the identity is made from that file only (the process's own, the one its exec
// was captured with, or one made for another process that ran the same file in the same mount
// namespace), and the flow is unidentified when none of them is that file. Also tells whether a
// program lives on an external drive, cached per volume. Safe to call from many threads; no lock
// is held while the system is asked.
class IdentityResolver final : public IdentityResolving {
public:
    // A process incarnation: a later process that reuses the id has another version.
    struct Key {
        std::int32_t pid = 0;
        std::int32_t pidVersion = 0;

        friend bool operator==(const Key&, const Key&) = default;
    };

    // A cache that holds more than this many entries is emptied whole before the next store
    // (each of the two: by process, and by recorded program).
    static constexpr std::size_t identityCacheLimit = 4096;
    static constexpr std::size_t volumeCacheLimit = 64;

    // How the resolver reads processes, code and volumes.
    struct Platform {
        std::shared_ptr<const platform::ProcessCode> processes;
        std::shared_ptr<platform::CodeSigning> signing;
        std::shared_ptr<platform::Volumes> volumes;
        // What processes that have exited since ran, where execs are captured; none: nothing.
        std::shared_ptr<const platform::ExecutedPrograms> executed;

        // The running system: /proc (keeping the folders of at most `processFolders` processes
        // open), the package database, sysfs and the mount table.
        static Platform system(std::size_t processFolders = platform::LinuxProcessCode::defaultKeptFolders);
    };

    // Logs to `log`, else to the category "identity".
    explicit IdentityResolver(Platform platform = Platform::system(), std::shared_ptr<spdlog::logger> log = nullptr);
    ~IdentityResolver() override;

    // IdentityResolving
    using IdentityResolving::resolve;
    ResolvedIdentity resolve(std::optional<std::span<const std::uint8_t>> auditToken,
                             const std::optional<RecordedProgram>& program) override;
    std::optional<ResolvedIdentity> known(std::optional<std::span<const std::uint8_t>> auditToken,
                                          const std::optional<RecordedProgram>& program) override;
    void prepare() override;
    bool isOnExternalDrive(std::string_view executablePath) override;

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept { return hashValues(key.pid, key.pidVersion); }
    };
    // An identity and the file it was made from.
    struct Cached {
        AppIdentity identity;
        platform::FileIdentity executable;
    };

    // The cached identity of `key` made from `executable`, with its process's user.
    std::optional<ResolvedIdentity> cached(const Key& key, const AuditToken& token,
                                           const std::optional<platform::FileIdentity>& executable);
    // The cached identity of the recorded program, for the process of `token`.
    std::optional<ResolvedIdentity> cachedRecorded(const Key& key, const AuditToken& token,
                                                   const RecordedProgram& program);
    ResolvedIdentity resolveRecorded(const Key& key, const AuditToken& token, const RecordedProgram& program);
    std::optional<Cached> madeFromRecorded(const Key& key, const RecordedProgram& program);
    void store(const Key& key, const Cached& cached, const std::optional<RecordedProgram>& program);
    AppIdentity resolveUncached(const Key& key);
    AppIdentity signingInfo(const Key& key);
    AppIdentity identityFromPath(const Key& key);
    AppIdentity identityFromPath(std::int32_t pid, const std::string& path);
    AppIdentity identityFromCode(const platform::Code& code);
    void sayIfShortOfDescriptors(int error);

    const Platform platform_;
    const std::shared_ptr<spdlog::logger> log_;

    std::mutex lock_;  // guards cache_ and programs_
    std::unordered_map<Key, Cached, KeyHash> cache_;
    std::unordered_map<RecordedProgram, Cached> programs_;

    std::once_flag shortOfDescriptors_;  // said once

    std::mutex volumeLock_;  // guards externalVolumes_
    std::unordered_map<std::string, bool> externalVolumes_;
};

}  // namespace tolva
