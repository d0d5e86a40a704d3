#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tolva {

// Mixes the hash of `value` into `seed` (the boost::hash_combine recipe, 64-bit constant).
template <class T>
void hashCombine(std::size_t& seed, const T& value) {
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Hashes text of any string type alike, so a map keyed by std::string can be searched with a
// std::string_view (use it with std::equal_to<>).
struct TransparentStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// FNV-1a, 32-bit, over the bytes of `bytes` (offset basis 0x811c9dc5, prime 16777619). The URL
// prefilter, its tag and the derived brand colours depend on exactly these values.
constexpr std::uint32_t fnv1a32(std::string_view bytes) {
    std::uint32_t hash = 0x811c9dc5U;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    return hash;
}

// FNV-1a, 64-bit, over the bytes of `bytes` (offset basis 0xcbf29ce484222325, prime
// 0x100000001b3). Domain hash sets, the shield file and the rule engine's name tables depend on
// exactly these values.
constexpr std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// MurmurHash3 x86 32-bit, the published algorithm: 4-byte little-endian blocks, the usual tail
// and final mix, with the length mixed in as 32 bits.
constexpr std::uint32_t murmurHash3x86_32(std::string_view bytes, std::uint32_t seed) {
    constexpr std::uint32_t c1 = 0xcc9e2d51U;
    constexpr std::uint32_t c2 = 0x1b873593U;
    const auto rotl = [](std::uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const auto mixKey = [&](std::uint32_t k) { return rotl(k * c1, 15) * c2; };

    std::uint32_t h = seed;
    const std::size_t blocks = bytes.size() / 4;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t i = 4 * b;
        const std::uint32_t k = byteAt(i) | byteAt(i + 1) << 8 | byteAt(i + 2) << 16 | byteAt(i + 3) << 24;
        h = rotl(h ^ mixKey(k), 13) * 5 + 0xe6546b64U;
    }

    std::uint32_t tail = 0;
    const std::size_t tailStart = 4 * blocks;
    switch (bytes.size() & 3) {
        case 3: tail ^= byteAt(tailStart + 2) << 16; [[fallthrough]];
        case 2: tail ^= byteAt(tailStart + 1) << 8; [[fallthrough]];
        case 1: tail ^= byteAt(tailStart); h ^= mixKey(tail);
    }

    h ^= static_cast<std::uint32_t>(bytes.size());
    h ^= h >> 16;
    h *= 0x85ebca6bU;
    h ^= h >> 13;
    h *= 0xc2b2ae35U;
    h ^= h >> 16;
    return h;
}

// One of `count` (a power of two) parts chosen by a hash, from its top bits after a
// multiplicative mix: tables inside each part index by the low bits, which then stay spread.
constexpr std::size_t partOf(std::size_t hash, std::size_t count) {
    if (count <= 1) return 0;
    const std::uint64_t mixed = static_cast<std::uint64_t>(hash) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(count)));
}

// The hash of several values combined in order: a record's hash over its fields.
template <class... T>
std::size_t hashValues(const T&... values) {
    std::size_t seed = 0;
    (hashCombine(seed, values), ...);
    return seed;
}

}  // namespace tolva
