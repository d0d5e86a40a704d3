#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace tolva::platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

std::expected<void, std::error_code> writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(lastError());
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

constexpr std::string_view uniqueSuffix = "XXXXXX";  // mkostemp's pattern

std::string temporaryPrefix(const std::filesystem::path& file) { return "." + file.filename().string() + "."; }

// Whether `name` is a temporary file's name for the file whose temporaries start with `prefix`.
bool isTemporaryName(std::string_view name, std::string_view prefix) {
    return name.size() == prefix.size() + uniqueSuffix.size() && name.starts_with(prefix);
}

// A temporary file that no writer holds locked was left by a writer that was killed.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& file) {
    const std::string prefix = temporaryPrefix(file);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!isTemporaryName(name, prefix)) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        // Still the file of that name once locked: a writer cannot have taken it since.
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            lstat(entry.path().c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            unlink(entry.path().c_str());
        }
        close(fd);
    }
}

// A new temporary file beside `file`, locked for as long as it is open. Nothing but the errno
// when it cannot be made.
std::expected<int, std::error_code> lockedTemporary(const std::filesystem::path& folder,
                                                    const std::filesystem::path& file, std::string& path) {
    // A cleaner may remove the new file before it is locked; then it is made anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        path = (folder / (temporaryPrefix(file) + std::string(uniqueSuffix))).string();
        const int fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) return std::unexpected(lastError());
        struct stat held {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && held.st_nlink > 0) return fd;
        close(fd);
    }
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
}

}  // namespace

std::expected<void, std::error_code> AtomicFile::write(const std::filesystem::path& file,
                                                       std::span<const std::uint8_t> bytes, mode_t mode) {
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    removeStaleTemporaries(folder, file);
    std::string temporary;
    const auto locked = lockedTemporary(folder, file, temporary);
    if (!locked) return std::unexpected(locked.error());
    const int fd = *locked;

    // The temporary file stays locked until it has taken the file's place.
    auto written = writeAll(fd, bytes);
    if (written && fchmod(fd, mode) != 0) written = std::unexpected(lastError());
    if (written && fsync(fd) != 0) written = std::unexpected(lastError());
    if (written && rename(temporary.c_str(), file.c_str()) != 0) written = std::unexpected(lastError());
    if (!written) unlink(temporary.c_str());
    close(fd);  // its bytes reached the disk with fsync
    if (!written) return written;
    // The rename itself reaches the disk with the folder.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

}  // namespace tolva::platform
