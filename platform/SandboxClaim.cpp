#include "SandboxClaim.h"

#include <algorithm>

namespace tolva::platform {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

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
    std::string_view section;
    while (!flatpakInfo.empty()) {
        const auto end = std::min(flatpakInfo.find('\n'), flatpakInfo.size());
        const auto line = trimmed(flatpakInfo.substr(0, end));
        flatpakInfo.remove_prefix(std::min(end + 1, flatpakInfo.size()));
        if (line.starts_with('[') && line.ends_with(']')) {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos) continue;
        const auto key = trimmed(line.substr(0, equals));
        const auto value = std::string(trimmed(line.substr(equals + 1)));
        if (section == "Application" && key == "name") claim.appID = value;
        if (section == "Instance" && key == "app-path") claim.appPath = value;
        if (section == "Instance" && key == "runtime-path") claim.runtimePath = value;
    }
    if (!isFlatpakID(claim.appID)) return std::nullopt;
    return claim;
}

std::optional<SandboxClaim> snapClaimFromLabel(std::string_view label) {
    label = trimmed(label);
    // The mode follows the profile name: "snap.x.y (enforce)".
    if (const auto space = label.find(' '); space != std::string_view::npos) label = label.substr(0, space);
    return snapClaimFromUnit(label);
}

}  // namespace tolva::platform
