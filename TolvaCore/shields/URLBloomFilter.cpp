/*
 * Builds, fills and queries a Bloom filter over string keys. `make` gets its sizes from
 * `dimensions`, allocates a zeroed bit array and inserts the keys one by one. `insert` and
 * `contains` both walk `forEachProbe`, so a key is looked up at the same positions that were set
 * for it.
 */
#include "shields/URLBloomFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/Hashing.h"

namespace tolva {
namespace {

constexpr double negativeLn2Squared = -0.4804530139182014;
constexpr double ln2 = 0.6931471805599453;
// (bitCount + 7) / 8 must be computable in 32 bits.
constexpr double bitCountLimit = 4'294'967'289.0;
constexpr std::size_t tagBytes = 4096;

// A filter whose fields were set by hand may not fit its bit array; it holds nothing.
bool hasBitsFor(const URLBloomFilter& filter) {
    return filter.bitCount > 0 && filter.bits.size() >= (static_cast<std::uint64_t>(filter.bitCount) + 7) / 8;
}

// Calls `probe` with each of the key's bit positions until it returns false.
template <class Probe>
void forEachProbe(const URLBloomFilter& filter, std::string_view key, Probe&& probe) {
    if (!hasBitsFor(filter)) return;
    std::uint32_t h = fnv1a32(key);
    const std::uint32_t d = murmurHash3x86_32(key, filter.murmurSeed);
    for (std::uint32_t i = 0; i < filter.hashCount; ++i) {
        if (!probe(h % filter.bitCount)) return;
        // The sum wraps modulo 2^32 and is reduced only for the probe. Reducing `h` itself would
        // give other positions after a wrap.
        h += d;
    }
}

}  // namespace

std::expected<URLBloomFilter::Dimensions, URLBloomFilter::Failure> URLBloomFilter::dimensions(std::size_t keyCount,
                                                                                              double tolerance) {
    if (keyCount == 0) return std::unexpected(Failure::empty);
    // Written as a negation so that NaN is refused too.
    if (!(tolerance > 0 && tolerance < 1)) return std::unexpected(Failure::badTolerance);
    const double n = static_cast<double>(keyCount);
    // 1,000 keys at 0.01 give 9585.06, so 9,586 bits, and then 9.586 × 0.693 = 6.64, so 7 probes.
    const double m = std::ceil(n * std::log(tolerance) / negativeLn2Squared);
    // Must come before the casts: converting a double that does not fit in 32 bits is undefined.
    if (m >= bitCountLimit) return std::unexpected(Failure::tooLarge);
    const double k = std::ceil(m / n * ln2);
    return Dimensions{static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(k)};
}

std::expected<URLBloomFilter, URLBloomFilter::Failure> URLBloomFilter::make(const std::vector<std::string>& keys,
                                                                            std::uint32_t murmurSeed,
                                                                            double tolerance) {
    const auto size = dimensions(keys.size(), tolerance);
    if (!size) return std::unexpected(size.error());

    URLBloomFilter filter;
    filter.itemCount = static_cast<std::int64_t>(keys.size());
    filter.murmurSeed = murmurSeed;
    filter.bitCount = size->bitCount;
    filter.hashCount = size->hashCount;
    filter.bits.assign((static_cast<std::uint64_t>(filter.bitCount) + 7) / 8, 0);
    // Comes last because `insert` silently does nothing until the bit count is set and the array
    // is large enough.
    for (const auto& key : keys) filter.insert(key);
    return filter;
}

void URLBloomFilter::insert(std::string_view key) {
    forEachProbe(*this, key, [this](std::uint32_t bit) {
        bits[bit / 8] |= static_cast<std::uint8_t>(1U << (bit % 8));
        return true;
    });
}

bool URLBloomFilter::contains(std::string_view key) const {
    // Without this test no probe would run, `allSet` would stay true and an unusable filter would
    // claim to hold every key.
    if (!hasBitsFor(*this)) return false;
    bool allSet = true;
    forEachProbe(*this, key, [&](std::uint32_t bit) { return allSet = (bits[bit / 8] >> (bit % 8)) & 1U; });
    return allSet;
}

std::string URLBloomFilter::tag() const {
    const std::size_t hashed = std::min(bits.size(), tagBytes);
    const std::uint32_t digest = fnv1a32({reinterpret_cast<const char*>(bits.data()), hashed});
    char hex[8];
    // No leading zeros and no terminator are written, so the end pointer marks the length; a
    // 32-bit value needs at most eight digits.
    const auto end = std::to_chars(std::begin(hex), std::end(hex), digest, 16).ptr;
    return std::to_string(itemCount) + "-" + std::to_string(bitCount) + "-" + std::to_string(hashCount) + "-" +
           std::to_string(murmurSeed) + "-" + std::string(hex, end);
}

}  // namespace tolva
