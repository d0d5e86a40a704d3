#pragma once

#include <cstdint>
#include <string_view>

namespace tolva {

// A small deterministic text embedder that hashes words into buckets.
struct HashingEmbedder {
    // FNV-1a, 64-bit, over the UTF-8 bytes. The content shields' domain hash sets rely on
    // exactly these values.
    static constexpr std::uint64_t fnv1a64(std::string_view text) {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (const char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ULL;
        }
        return hash;
    }
};

}  // namespace tolva
