#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "identity/AppIdentity.h"

namespace tolva {

// The program a flow belongs to and its process id.
struct ResolvedIdentity {
    AppIdentity app;
    std::int32_t pid = 0;

    friend bool operator==(const ResolvedIdentity&, const ResolvedIdentity&) = default;
};

// What the filter asks about the program behind a flow. Called from the flow source's threads,
// for many flows at once; never fails.
class IdentityResolving {
public:
    virtual ~IdentityResolving() = default;

    // The identity of the process an audit token names (AuditToken); the unknown app with
    // process id 0 for no token or a malformed one.
    virtual ResolvedIdentity resolve(std::optional<std::span<const std::uint8_t>> auditToken) = 0;
    // Whether the executable lives on a removable, non-internal drive.
    virtual bool isOnExternalDrive(std::string_view executablePath) = 0;
};

// Knows no program: every flow belongs to the unknown app, with the process id its token
// names. The filter runs with it until a resolver that reads the process is given.
class UnknownIdentityResolver final : public IdentityResolving {
public:
    ResolvedIdentity resolve(std::optional<std::span<const std::uint8_t>> auditToken) override;
    bool isOnExternalDrive(std::string_view) override { return false; }
};

}  // namespace tolva
