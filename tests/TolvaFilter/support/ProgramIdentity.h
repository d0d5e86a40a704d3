#pragma once

// The identity the filter gives a process, as this machine's files make it.

#include <unistd.h>

#include <span>
#include <string>
#include <vector>

#include "ProcessCode.h"
#include "attribution/AuditToken.h"
#include "attribution/IdentityResolver.h"
#include "support/SpawnedProcess.h"

namespace tolva::testing {

inline AppIdentity identityOfProcess(pid_t pid) {
    const auto version = platform::LinuxProcessCode().version(pid);
    if (!version) return AppIdentity::unknown;
    const auto token = AuditToken{.pid = pid, .pidVersion = *version}.bytes();
    return IdentityResolver().resolve(std::span<const std::uint8_t>(token)).app;
}

// The identity of the program `command` runs.
inline AppIdentity identityOf(const std::vector<std::string>& command) {
    SpawnedProcess process(command);
    return identityOfProcess(process.pid());
}

}  // namespace tolva::testing
