#include "UserFolders.h"

#include <cerrno>
#include <cstdlib>

namespace tolva::platform {
namespace {

std::optional<std::filesystem::path> environmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

UserFolders UserFolders::current() { return UserFolders(environmentPath("XDG_DATA_HOME"), environmentPath("HOME")); }

UserFolders::UserFolders(std::optional<std::filesystem::path> dataHome, std::optional<std::filesystem::path> home)
    : dataHome_(std::move(dataHome)), home_(std::move(home)) {}

std::expected<std::filesystem::path, std::error_code> UserFolders::applicationSupport() const {
    std::filesystem::path folder;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (dataHome_ && dataHome_->is_absolute())
        folder = *dataHome_;
    else if (home_ && home_->is_absolute())
        folder = *home_ / ".local" / "share";
    else
        return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(error);
    return folder;
}

}  // namespace tolva::platform
