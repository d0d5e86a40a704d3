#include "shields/HashPrefilter.h"

#include <bit>

namespace tolva {
namespace {

// About 1.5 % false positives at this density with five bits per hash in one word.
constexpr std::size_t bitsPerHash = 12;
constexpr int bitsSetPerHash = 5;

// Name hashes are FNV-1a; mixing spreads their bits evenly before they pick a word and bits.
constexpr std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

}  // namespace

HashPrefilter::HashPrefilter(std::size_t expectedCount) {
    const std::size_t wordsWanted = std::max<std::size_t>(1, expectedCount * bitsPerHash / 64);
    const std::size_t wordCount = std::bit_ceil(wordsWanted);
    words_.assign(wordCount, 0);
    indexShift_ = 64 - static_cast<unsigned>(std::countr_zero(wordCount));
}

std::uint64_t HashPrefilter::wordMask(std::uint64_t mixed) const {
    std::uint64_t mask = 0;
    for (int i = 0; i < bitsSetPerHash; ++i) mask |= std::uint64_t{1} << ((mixed >> (6 * i)) & 63);
    return mask;
}

void HashPrefilter::insert(std::uint64_t hash) {
    if (words_.empty()) return;
    const std::uint64_t mixed = mix(hash);
    words_[wordIndex(mixed)] |= wordMask(mixed);
}

bool HashPrefilter::mayContain(std::uint64_t hash) const {
    if (words_.empty()) return false;
    const std::uint64_t mixed = mix(hash);
    const std::uint64_t mask = wordMask(mixed);
    return (words_[wordIndex(mixed)] & mask) == mask;
}

void HashPrefilter::prefetch(std::uint64_t hash) const {
    if (!words_.empty()) __builtin_prefetch(&words_[wordIndex(mix(hash))]);
}

}  // namespace tolva
