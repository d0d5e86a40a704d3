#pragma once

#include <sys/types.h>
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>

namespace tolva::platform {

// The checksum dpkg records for every file it installs.
using MD5Digest = std::array<std::uint8_t, 16>;

// Which file, in which state: the same device, inode, size, modification and change times mean
// the same bytes, so a checksum computed once holds until one of them changes. The change time
// is the one its owner cannot set back, so a rewritten file never passes for its old state.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    // The identity of the file at `path` (links followed); nothing when it cannot be read.
    static std::optional<FileIdentity> ofPath(const std::filesystem::path& path);
    // The same for `name` inside an open directory (such as "exe" in /proc/<pid>).
    static std::optional<FileIdentity> ofPathAt(int directory, const char* name);

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// An executable file held open. Its bytes stay readable even after the file is renamed,
// replaced or deleted, or after the process running it has exited, so what is judged is what
// was opened, not whatever the path names later.
class CodeImage {
public:
    // Opens `path` for reading; the errno when it cannot.
    static std::expected<CodeImage, int> open(const std::filesystem::path& path);
    // Opens `name` inside an open directory (such as "exe" in /proc/<pid>).
    static std::expected<CodeImage, int> openAt(int directory, const char* name);

    CodeImage(CodeImage&& other) noexcept;
    CodeImage& operator=(CodeImage&& other) noexcept;
    CodeImage(const CodeImage&) = delete;
    CodeImage& operator=(const CodeImage&) = delete;
    ~CodeImage();

    int descriptor() const { return fd_; }
    const FileIdentity& identity() const { return identity_; }
    // The user that owns the file.
    uid_t owner() const { return owner_; }
    // The file no longer has a name: it was deleted or replaced after it was opened or started.
    bool isUnlinked() const { return linkCount_ == 0; }
    // Another hold on the same open file; the errno when none can be had.
    std::expected<CodeImage, int> copy() const;
    // The identity as the file is now; nothing when it cannot be read.
    std::expected<FileIdentity, int> currentIdentity() const;

private:
    CodeImage(int fd, const FileIdentity& identity, nlink_t linkCount, uid_t owner);
    static std::expected<CodeImage, int> adopt(int fd);

    int fd_ = -1;
    FileIdentity identity_;
    nlink_t linkCount_ = 0;
    uid_t owner_ = 0;
};

}  // namespace tolva::platform

template <>
struct std::hash<tolva::platform::FileIdentity> {
    std::size_t operator()(const tolva::platform::FileIdentity& identity) const noexcept;
};
