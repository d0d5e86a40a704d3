#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tolva::platform {

// The user's own data folders after the XDG base-directory rules: application data in
// $XDG_DATA_HOME (default ~/.local/share), the stand-in for the user's Application Support.
class UserFolders {
public:
    // The folders of the running process's user, from its environment.
    static UserFolders current();
    UserFolders(std::optional<std::filesystem::path> dataHome, std::optional<std::filesystem::path> home);

    // The data folder, created when missing; an error when it cannot be named or made.
    std::expected<std::filesystem::path, std::error_code> applicationSupport() const;

private:
    std::optional<std::filesystem::path> dataHome_;
    std::optional<std::filesystem::path> home_;
};

}  // namespace tolva::platform
