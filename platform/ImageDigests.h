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
// a large program is read once, not once per process or per thread. Reading is bounded: any user
// can run a file of any size (a sparse one costs nothing to make), so a file past the size limit
// is not read, and a read that outlasts its time budget is given up; neither has a checksum.
class ImageDigests {
public:
    struct Limits {
        // Checksums kept at most; past that the cache is emptied whole.
        std::size_t capacity = 4096;
        // Far above any packaged program; a file this large is not read at all.
        std::uint64_t maximumBytes = 1ull << 30;
        // Seconds one file may be read for.
        double timeBudget = 3;
    };

    ImageDigests();
    explicit ImageDigests(Limits limits);

    // The checksum of the image's bytes; nothing when they cannot be read, changed while being
    // read or pass a limit (nothing is kept then, so a later call tries again, except for a file
    // too large, which stays so).
    std::optional<MD5Digest> digest(const CodeImage& image);

    // How many files were read and hashed, and how many of them were refused by a limit.
    std::uint64_t filesHashed() const { return filesHashed_.load(std::memory_order_relaxed); }
    std::uint64_t filesRefused() const { return filesRefused_.load(std::memory_order_relaxed); }

private:
    using Pending = std::shared_future<std::optional<MD5Digest>>;

    std::optional<MD5Digest> compute(const CodeImage& image);

    const Limits limits_;
    std::mutex lock_;
    std::unordered_map<FileIdentity, Pending> digests_;
    std::atomic<std::uint64_t> filesHashed_{0};
    std::atomic<std::uint64_t> filesRefused_{0};
};

}  // namespace tolva::platform
