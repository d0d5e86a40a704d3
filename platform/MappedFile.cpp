/*
 * Maps a regular file and hands out its bytes as a span. open checks the type and size through one
 * descriptor, closes it on every path, and leaves the mapping to a shared Mapping whose destructor
 * unmaps it.
 */
#include "MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolva::platform {

struct MappedFile::Mapping {
    void* address = nullptr;
    std::size_t length = 0;

    Mapping(void* a, std::size_t l) : address(a), length(l) {}
    // A copy would unmap the same pages twice.
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (length > 0) ::munmap(address, length);
    }
};

std::expected<MappedFile, std::error_code> MappedFile::open(const std::filesystem::path& path) {
    const auto lastError = [] { return std::unexpected(std::error_code(errno, std::system_category())); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lastError();
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Taken before close, which may overwrite errno.
        const auto error = lastError();
        ::close(fd);
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    }
    const auto length = static_cast<std::size_t>(info.st_size);
    // mmap rejects a zero length with EINVAL, so an empty file gets a Mapping without pages; its
    // length of 0 also keeps the destructor from calling munmap.
    if (length == 0) {
        ::close(fd);
        return MappedFile(std::make_shared<const Mapping>(nullptr, 0), {});
    }
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    const int mapErrno = errno;
    ::close(fd);  // the mapping keeps the file alive
    if (address == MAP_FAILED) return std::unexpected(std::error_code(mapErrno, std::system_category()));
    auto mapping = std::make_shared<const Mapping>(address, length);
    return MappedFile(std::move(mapping), {static_cast<const std::uint8_t*>(address), length});
}

}  // namespace tolva::platform
