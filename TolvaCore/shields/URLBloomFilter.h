#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

// The prefilter handed to the system's URL filter: a Bloom filter over the keys of the blocked
// pages. The extension passes its parts on unchanged, so the bit layout, the probe sequence
// and the tag are fixed: probe i of a key is (fnv1a32 + i × murmur3) mod bitCount.
struct URLBloomFilter {
    enum class Failure {
        empty,         // no keys
        badTolerance,  // the false-positive rate is not strictly between 0 and 1
        tooLarge,      // the bit count does not fit in 32 bits
    };

    std::int64_t itemCount = 0;
    std::uint32_t murmurSeed = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t hashCount = 0;
    // Bit i is bit (i mod 8) of byte i / 8, least significant first; bits past bitCount are 0.
    std::vector<std::uint8_t> bits;

    struct Dimensions {
        std::uint32_t bitCount = 0;
        std::uint32_t hashCount = 0;
        friend bool operator==(const Dimensions&, const Dimensions&) = default;
    };
    // The bit and probe counts for `keyCount` keys at the wanted false-positive rate.
    static std::expected<Dimensions, Failure> dimensions(std::size_t keyCount, double tolerance);

    // A filter sized for `keys` at the wanted false-positive rate, holding every key.
    static std::expected<URLBloomFilter, Failure> make(const std::vector<std::string>& keys, std::uint32_t murmurSeed,
                                                       double tolerance);

    // Sets the key's bits; used while the filter is built.
    void insert(std::string_view key);
    bool contains(std::string_view key) const;

    // "itemCount-bitCount-hashCount-murmurSeed-" and the FNV-1a 32 of the first 4,096 bytes of
    // `bits` in lower-case hex: tells whether the system already holds this prefilter.
    std::string tag() const;

    friend bool operator==(const URLBloomFilter&, const URLBloomFilter&) = default;
};

}  // namespace tolva
