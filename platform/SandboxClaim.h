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

// The snap a process belongs to, from its AppArmor label ("snap.<name>.<app> (enforce)"), which
// the kernel sets from the profile snapd loaded for it. Nothing for other processes. (A control
// group's name says nothing: any user can name one after a snap.)
std::optional<SandboxClaim> snapClaimFromLabel(std::string_view label);

}  // namespace tolva::platform
