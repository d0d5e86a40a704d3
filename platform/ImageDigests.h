#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "CodeImage.h"

namespace tolva::platform {

// MD5 checksums of program files, each computed once per state of a file (device, inode, size
// and modification time), however many processes run it and however many threads ask at once:
// a large program is read once, not once per process or per thread.
class ImageDigests {
public:
    // Checksums kept at most; past that the cache is emptied whole.
    static constexpr std::size_t defaultCapacity = 4096;

    explicit ImageDigests(std::size_t capacity = defaultCapacity);

    // The checksum of the image's bytes; nothing when they cannot be read or changed while
    // being read (nothing is kept then, so a later call tries again).
    std::optional<MD5Digest> digest(const CodeImage& image);

    // How many files were read and hashed.
    std::uint64_t filesHashed() const { return filesHashed_.load(std::memory_order_relaxed); }

private:
    using Pending = std::shared_future<std::optional<MD5Digest>>;

    std::optional<MD5Digest> compute(const CodeImage& image);

    const std::size_t capacity_;
    std::mutex lock_;
    std::unordered_map<FileIdentity, Pending> digests_;
    std::atomic<std::uint64_t> filesHashed_{0};
};

}  // namespace tolva::platform
