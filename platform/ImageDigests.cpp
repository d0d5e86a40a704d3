/*
 * Computes MD5 checksums of open program files and shares each answer through a map of futures
 * keyed by file identity. The first caller of `digest` for an identity leaves a future in the map
 * under `lock_` and runs `compute` outside it; later callers wait on that future.
 */
#include "ImageDigests.h"

#include <openssl/evp.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

namespace tolva::platform {
namespace {

constexpr std::size_t readChunk = 256 * 1024;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

ImageDigests::ImageDigests() : ImageDigests(Limits{}) {}

ImageDigests::ImageDigests(Limits limits) : limits_(limits) {}

std::optional<MD5Digest> ImageDigests::digest(const CodeImage& image) {
    const FileIdentity identity = image.identity();
    std::promise<std::optional<MD5Digest>> promise;
    std::optional<Pending> underway;
    {
        std::lock_guard lock(lock_);
        if (const auto found = digests_.find(identity); found != digests_.end()) {
            underway = found->second;
        } else {
            // Threads already waiting hold their own copy of the shared future, so emptying the
            // map does not disturb them.
            if (digests_.size() >= limits_.capacity) digests_.clear();
            // Entered before the lock is released, so that the next thread to ask finds the future
            // and does not start a second read.
            digests_.emplace(identity, promise.get_future().share());
        }
    }
    // Known, or being read by another thread: wait for that answer rather than read it again.
    if (underway) return underway->get();

    const auto answer = compute(image);
    // Set before the entry is dropped below: threads that already took the future get this answer,
    // even an empty one, and do not wait on.
    promise.set_value(answer);
    const bool tooLarge = static_cast<std::uint64_t>(identity.size) > limits_.maximumBytes;
    if (!answer && !tooLarge) {
        std::lock_guard lock(lock_);
        digests_.erase(identity);
    }
    return answer;
}

std::optional<MD5Digest> ImageDigests::compute(const CodeImage& image) {
    if (static_cast<std::uint64_t>(image.identity().size) > limits_.maximumBytes) {
        filesRefused_.fetch_add(1, std::memory_order_relaxed);
        return std::nullopt;
    }
    filesHashed_.fetch_add(1, std::memory_order_relaxed);
    // The steady clock is immune to changes of the system time. The deadline is looked at after
    // each chunk, so one slow read can overrun it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(limits_.timeBudget));
    const std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
    std::vector<unsigned char> buffer(readChunk);
    off_t offset = 0;
    while (true) {
        // pread takes its own offset and leaves the descriptor's file position alone. With full
        // reads, 600000 bytes arrive as 262144, 262144 and 75712, and then 0 ends the loop.
        const ssize_t n = ::pread(image.descriptor(), buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(n)) != 1) return std::nullopt;
        offset += n;
        if (std::chrono::steady_clock::now() > deadline) {
            filesRefused_.fetch_add(1, std::memory_order_relaxed);
            return std::nullopt;
        }
    }
    MD5Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) return std::nullopt;
    // A file written to while it was read matches neither its old nor its new checksum.
    const auto after = image.currentIdentity();
    if (!after || *after != image.identity() || offset != image.identity().size) return std::nullopt;
    return digest;
}

}  // namespace tolva::platform
