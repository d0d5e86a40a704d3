/*
 * Finds a named folder among the application's resources, or gives nothing when the resources or
 * the folder are missing.
 */
#include "kit/KitResources.h"

#include "ResourceLocator.h"

namespace sentora::KitResources {

std::optional<std::filesystem::path> folder(std::string_view name) {
    const auto resources = tolva::platform::ResourceLocator::forModule("Sentora").directory();
    if (!resources) return std::nullopt;
    auto folder = *resources / name;
    std::error_code error;
    // With an error code passed in, a failed check counts as missing instead of throwing.
    if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
    return folder;
}

}  // namespace sentora::KitResources
