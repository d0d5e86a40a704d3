#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tolva {

// A Bloom filter over 64-bit name hashes that answers "certainly absent" from one 64-bit word,
// so most hosts (on no list at all) cost one memory access per suffix instead of a binary
// search of every list. It never says absent for a hash it holds. Derived data: never stored
// or sent.
class HashPrefilter {
public:
    HashPrefilter() = default;
    // Room for `expectedCount` hashes; add them with `insert`.
    explicit HashPrefilter(std::size_t expectedCount);

    void insert(std::uint64_t hash);
    bool mayContain(std::uint64_t hash) const;
    // Starts loading the word `mayContain(hash)` reads.
    void prefetch(std::uint64_t hash) const;

private:
    std::uint64_t wordMask(std::uint64_t mixed) const;
    std::size_t wordIndex(std::uint64_t mixed) const { return indexShift_ == 64 ? 0 : mixed >> indexShift_; }

    std::vector<std::uint64_t> words_;
    unsigned indexShift_ = 64;
};

}  // namespace tolva
