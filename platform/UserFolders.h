#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tolva::platform {

// The user's own data folders after the XDG base-directory rules: application data in
// $XDG_DATA_HOME (default ~/.local/share), the stand-in for the user's Application Support, and
// caches in $XDG_CACHE_HOME (default ~/.cache).
class UserFolders {
public:
    // The folders of the running process's user, from its environment.
    static UserFolders current();
    UserFolders(std::optional<std::filesystem::path> dataHome, std::optional<std::filesystem::path> home,
                std::optional<std::filesystem::path> cacheHome = std::nullopt);

    // The data folder, created when missing; an error when it cannot be named or made.
    std::expected<std::filesystem::path, std::error_code> applicationSupport() const;
    // The cache folder, created when missing; an error when it cannot be named or made.
    std::expected<std::filesystem::path, std::error_code> caches() const;

private:
    std::optional<std::filesystem::path> dataHome_;
    std::optional<std::filesystem::path> home_;
    std::optional<std::filesystem::path> cacheHome_;
};

}  // namespace tolva::platform
