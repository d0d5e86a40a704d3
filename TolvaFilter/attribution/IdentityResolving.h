#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "CodeImage.h"
#include "attribution/RecordedProgram.h"
#include "identity/AppIdentity.h"

namespace tolva {

// The program a flow belongs to and its process id.
struct ResolvedIdentity {
    AppIdentity app;
    std::int32_t pid = 0;
    // The user the process runs as, as its token says; nothing without a token.
    std::optional<std::uint32_t> uid;
    // The file the process ran when it was resolved; nothing when it could not be read.
    std::optional<platform::FileIdentity> executable;
    // The program that made the flow cannot be known for sure (no process is named, or the one
    // named runs another program now, or has exited unseen, or cannot be read): `app` is then
    // the unknown app, and the flow is judged as a program that could be any, never as one the
    // process may run later.
    bool unidentified = false;

    friend bool operator==(const ResolvedIdentity&, const ResolvedIdentity&) = default;
};

// What the filter asks about the program behind a flow. Called from the flow source's threads,
// for many flows at once; never fails.
class IdentityResolving {
public:
    virtual ~IdentityResolving() = default;

    // The identity of the process an audit token names (AuditToken), judged by `program` where
    // the source recorded what it ran when it made the flow; unidentified, with process id 0,
    // for no token or a malformed one. Working out a program seen for the first time can take a
    // while (its file is read and checked).
    virtual ResolvedIdentity resolve(std::optional<std::span<const std::uint8_t>> auditToken,
                                     const std::optional<RecordedProgram>& program) = 0;
    ResolvedIdentity resolve(std::optional<std::span<const std::uint8_t>> auditToken) {
        return resolve(auditToken, std::nullopt);
    }
    // The same when it is known already, at little cost; nothing when only `resolve` can tell.
    virtual std::optional<ResolvedIdentity> known(std::optional<std::span<const std::uint8_t>> auditToken,
                                                  const std::optional<RecordedProgram>& program) {
        return resolve(auditToken, program);
    }
    // Reads ahead, in the background, what resolving programs will need.
    virtual void prepare() {}
    // Whether the executable lives on a removable, non-internal drive.
    virtual bool isOnExternalDrive(std::string_view executablePath) = 0;
};

// Knows no program: every flow belongs to the unknown app, with the process id its token
// names. The filter runs with it until a resolver that reads the process is given.
class UnknownIdentityResolver final : public IdentityResolving {
public:
    using IdentityResolving::resolve;
    ResolvedIdentity resolve(std::optional<std::span<const std::uint8_t>> auditToken,
                             const std::optional<RecordedProgram>& program) override;
    bool isOnExternalDrive(std::string_view) override { return false; }
};

}  // namespace tolva
