#include "SandboxClaim.h"

#include <algorithm>

#include "KeyFile.h"

namespace tolva::platform {
namespace {

// Snap names are lower-case letters, digits and hyphens (an instance key may follow an "_").
bool isSnapName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Flatpak application ids are reverse domain names: dot-separated words of letters, digits,
// "_" and "-". Anything else (a "/" or "..", say) is not an id.
bool isFlatpakID(std::string_view id) {
    if (id.empty() || id.starts_with('.') || id.ends_with('.') || id.find("..") != std::string_view::npos) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

// "snap.<name>.<rest>" → the name.
std::optional<SandboxClaim> snapClaimFromUnit(std::string_view unit) {
    constexpr std::string_view prefix = "snap.";
    if (!unit.starts_with(prefix)) return std::nullopt;
    unit.remove_prefix(prefix.size());
    const auto dot = unit.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const auto name = unit.substr(0, dot);
    if (!isSnapName(name)) return std::nullopt;
    return SandboxClaim{.kind = SandboxClaim::Kind::snap, .appID = std::string(name)};
}

}  // namespace

std::optional<SandboxClaim> flatpakClaim(std::string_view flatpakInfo) {
    SandboxClaim claim{.kind = SandboxClaim::Kind::flatpak};
    readKeyFile(flatpakInfo, [&](std::string_view group, std::string_view key, std::string_view value) {
        if (group == "Application" && key == "name") claim.appID = value;
        if (group == "Instance" && key == "app-path") claim.appPath = value;
        if (group == "Instance" && key == "runtime-path") claim.runtimePath = value;
    });
    if (!isFlatpakID(claim.appID)) return std::nullopt;
    return claim;
}

std::optional<SandboxClaim> snapClaimFromLabel(std::string_view label) {
    // The mode follows the profile name: "snap.x.y (enforce)".
    constexpr std::string_view blanks = " \t\r\n";
    const auto start = label.find_first_not_of(blanks);
    if (start == std::string_view::npos) return std::nullopt;
    label.remove_prefix(start);
    return snapClaimFromUnit(label.substr(0, label.find_first_of(blanks)));
}

}  // namespace tolva::platform
