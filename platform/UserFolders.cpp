/*
 * Finds the user's data and cache folders and creates them on request. The environment is read
 * once, in current(), and later changes to it do not reach an existing object; each query then
 * goes through baseFolder.
 */
#include "UserFolders.h"

#include <cerrno>
#include <cstdlib>

namespace tolva::platform {
namespace {

std::optional<std::filesystem::path> environmentPath(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so the default applies.
    if (!value || !*value) return std::nullopt;
    return std::filesystem::path(value);
}

// The folder an XDG variable names, or its default under the home folder, made when missing. The
// XDG rules ignore a relative variable.
std::expected<std::filesystem::path, std::error_code> baseFolder(const std::optional<std::filesystem::path>& variable,
                                                                 const std::optional<std::filesystem::path>& home,
                                                                 const std::filesystem::path& underHome) {
    // With home "/home/u", a variable of "/data" gives "/data", while an unset or relative one
    // gives "/home/u/.cache" for caches. underHome must stay relative, since joining an absolute
    // path would discard home.
    std::filesystem::path folder;
    if (variable && variable->is_absolute())
        folder = *variable;
    else if (home && home->is_absolute())
        folder = *home / underHome;
    else
        return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    std::error_code error;
    // Missing parents are made as well, and a folder that already exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(error);
    return folder;
}

}  // namespace

UserFolders UserFolders::current() {
    return UserFolders(environmentPath("XDG_DATA_HOME"), environmentPath("HOME"), environmentPath("XDG_CACHE_HOME"));
}

UserFolders::UserFolders(std::optional<std::filesystem::path> dataHome, std::optional<std::filesystem::path> home,
                         std::optional<std::filesystem::path> cacheHome)
    : dataHome_(std::move(dataHome)), home_(std::move(home)), cacheHome_(std::move(cacheHome)) {}

std::expected<std::filesystem::path, std::error_code> UserFolders::applicationSupport() const {
    return baseFolder(dataHome_, home_, std::filesystem::path(".local") / "share");
}

std::expected<std::filesystem::path, std::error_code> UserFolders::caches() const {
    return baseFolder(cacheHome_, home_, ".cache");
}

}  // namespace tolva::platform
