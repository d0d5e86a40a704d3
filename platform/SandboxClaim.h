#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Code.h"

// Reading what a process's sandbox says about it.
namespace tolva::platform {

// The ".flatpak-info" file that Flatpak puts at the root of every sandbox: the application id
// ("name" of [Application]) and where its files and runtime live ("app-path" and
// "runtime-path" of [Instance]). Nothing without an application id.
std::optional<SandboxClaim> flatpakClaim(std::string_view flatpakInfo);

// The snap a process belongs to, from its AppArmor label ("snap.<name>.<app> (enforce)") or,
// without one, from its control group ("…/snap.<name>.<app>-<id>.scope"). Nothing for other
// processes.
std::optional<SandboxClaim> snapClaimFromLabel(std::string_view label);
std::optional<SandboxClaim> snapClaimFromControlGroup(std::string_view cgroupFile);

}  // namespace tolva::platform
