#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

}  // namespace

std::expected<void, std::error_code> AtomicFile::write(const std::filesystem::path& file,
                                                       std::span<const std::uint8_t> bytes) {
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(lastError());

    auto written = writeAll(fd, bytes);
    if (written && fchmod(fd, 0644) != 0) written = std::unexpected(lastError());
    if (written && fsync(fd) != 0) written = std::unexpected(lastError());
    if (close(fd) != 0 && written) written = std::unexpected(lastError());
    if (written && rename(temporary.c_str(), file.c_str()) != 0) written = std::unexpected(lastError());
    if (!written) {
        unlink(temporary.c_str());
        return written;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

}  // namespace tolva::platform
