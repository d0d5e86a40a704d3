/*
 * Finds the shared folder in two steps: current() reads the environment once, and url() then
 * prefers that override to the system folder, which it looks for on disk anew at each call.
 */
#include "AppGroupContainer.h"

#include <cstdlib>
#include <system_error>

namespace tolva::platform {

AppGroupContainer AppGroupContainer::current() {
    std::optional<std::filesystem::path> override;
    // An empty value counts as unset.
    if (const char* value = std::getenv(overrideVariable); value && *value) override = value;
    return AppGroupContainer(std::move(override), systemFolder);
}

AppGroupContainer::AppGroupContainer(std::optional<std::filesystem::path> overrideFolder,
                                     std::filesystem::path installedFolder)
    : overrideFolder_(std::move(overrideFolder)), systemFolder_(std::move(installedFolder)) {}

std::optional<std::filesystem::path> AppGroupContainer::url() const {
    if (overrideFolder_) return overrideFolder_;
    std::error_code error;
    // With the error code passed, a failed lookup gives false instead of throwing.
    if (std::filesystem::is_directory(systemFolder_, error)) return systemFolder_;
    return std::nullopt;
}

}  // namespace tolva::platform
