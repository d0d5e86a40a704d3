/*
 * Opens files for reading and ties each descriptor to a snapshot of the file's state. open() and
 * openAt() both end in adopt(), which owns the descriptor from then on and takes identity, link
 * count and owner from a single fstat, so they describe one moment. The accessors answer from that
 * snapshot, while currentIdentity() asks the kernel again; comparing the two shows whether the
 * file has changed since.
 */
#include "CodeImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace tolva::platform {
namespace {

FileIdentity identityOf(const struct stat& status) {
    const auto nanoseconds = [](const timespec& time) {
        // The cast comes before the product so that it is computed in 64 bits; 2 s and 5 ns give
        // 2,000,000,005.
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

}  // namespace

std::optional<FileIdentity> FileIdentity::ofPath(const std::filesystem::path& path) {
    return ofPathAt(AT_FDCWD, path.c_str());
}

std::optional<FileIdentity> FileIdentity::ofPathAt(int directory, const char* name) {
    struct stat status {};
    // Flag 0 follows links, so "exe" in a process's /proc folder gives the executable's identity,
    // not the link's.
    if (::fstatat(directory, name, &status, 0) != 0) return std::nullopt;
    return identityOf(status);
}

std::expected<CodeImage, int> CodeImage::open(const std::filesystem::path& path) {
    return adopt(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::expected<CodeImage, int> CodeImage::openAt(int directory, const char* name) {
    return adopt(::openat(directory, name, O_RDONLY | O_CLOEXEC));
}

std::expected<CodeImage, int> CodeImage::adopt(int fd) {
    // errno must still be what the open call left, so nothing may run between that call and this
    // test.
    if (fd < 0) return std::unexpected(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return std::unexpected(error);
    }
    // Only a regular file holds code; a directory or device opened by mistake is refused.
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::unexpected(EINVAL);
    }
    return CodeImage(fd, identityOf(status), status.st_nlink, status.st_uid);
}

CodeImage::CodeImage(int fd, const FileIdentity& identity, nlink_t linkCount, uid_t owner)
    : fd_(fd), identity_(identity), linkCount_(linkCount), owner_(owner) {}

CodeImage::CodeImage(CodeImage&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      identity_(other.identity_),
      linkCount_(other.linkCount_),
      owner_(other.owner_) {}

CodeImage& CodeImage::operator=(CodeImage&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        identity_ = other.identity_;
        linkCount_ = other.linkCount_;
        owner_ = other.owner_;
    }
    return *this;
}

CodeImage::~CodeImage() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<CodeImage, int> CodeImage::copy() const {
    // The duplicate shares its file offset with the original: a plain read through one moves the
    // other. The snapshot is carried over, not taken anew.
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(errno);
    return CodeImage(fd, identity_, linkCount_, owner_);
}

std::expected<FileIdentity, int> CodeImage::currentIdentity() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return std::unexpected(errno);
    return identityOf(status);
}

}  // namespace tolva::platform

std::size_t std::hash<tolva::platform::FileIdentity>::operator()(
    const tolva::platform::FileIdentity& identity) const noexcept {
    std::size_t seed = std::hash<std::uint64_t>{}(identity.inode);
    const auto mix = [&seed](std::uint64_t value) {
        // The running seed is shifted into each step, so the order of the fields matters and equal
        // values do not simply cancel out, as they would under plain XOR.
        seed ^= std::hash<std::uint64_t>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(identity.device);
    mix(static_cast<std::uint64_t>(identity.size));
    mix(static_cast<std::uint64_t>(identity.modifiedNanoseconds));
    mix(static_cast<std::uint64_t>(identity.changedNanoseconds));
    return seed;
}
