/*
 * Builds an ordered list of candidate folders once and checks the disk anew at each lookup. The
 * override, when set, comes before the folder derived from the program's own path. Lookups use the
 * error-code forms of the filesystem calls, so a failed check counts as absent instead of
 * throwing.
 */
#include "ResourceLocator.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace tolva::platform {

ResourceLocator ResourceLocator::forModule(std::string_view module) {
    std::vector<std::filesystem::path> candidates;
    if (const char* override = std::getenv(overrideVariable); override && *override) {
        candidates.push_back(std::filesystem::path(override) / module);
    }
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program at /opt/x/bin/app finds module Sentora in /opt/x/share/tolva/Sentora.
    if (!error) candidates.push_back(executable.parent_path().parent_path() / "share" / "tolva" / module);
    return ResourceLocator(std::move(candidates));
}

ResourceLocator::ResourceLocator(std::vector<std::filesystem::path> candidates) : candidates_(std::move(candidates)) {}

std::optional<std::filesystem::path> ResourceLocator::directory() const {
    for (const auto& candidate : candidates_) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> ResourceLocator::resource(std::string_view name, std::string_view type) const {
    // Only the first existing folder counts: a file missing there is not sought in later
    // candidates.
    const auto folder = directory();
    if (!folder) return std::nullopt;
    auto file = *folder / (std::string(name) + "." + std::string(type));
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file;
}

}  // namespace tolva::platform
