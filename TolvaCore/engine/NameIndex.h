#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Hashing.h"

namespace tolva {

// Distinct names (host names, domains, app keys, address bytes), numbered from 0 in the order
// they were first added, laid out flat: the texts in one buffer and an open-addressing table
// keyed by each name's FNV-1a 64 hash, the hash `HostSuffixes` gives every suffix of a flow's
// host. A look-up that misses costs one probe; a hit is confirmed by comparing the text.
class NameIndex {
public:
    NameIndex() = default;
    // Repeated names are kept once.
    explicit NameIndex(const std::vector<std::string>& names);

    static std::uint64_t hash(std::string_view name) { return fnv1a64(name); }

    // The number of `name`: a new one, or the one it already has.
    std::uint32_t add(std::string_view name);
    void reserve(std::size_t count);

    // What `find` gives for a name it does not hold. (A plain number rather than an optional:
    // GCC returns an optional through memory, a store and a wider load that stall every miss.)
    static constexpr std::uint32_t none = ~std::uint32_t{0};

    // The number of `name`, or `none`.
    std::uint32_t find(std::string_view name) const { return find(name, hash(name)); }
    // `nameHash` must be `hash(name)`; callers that hash a host's suffixes once pass it along.
    std::uint32_t find(std::string_view name, std::uint64_t nameHash) const {
        // An empty slot's entry is 0, so its number comes out as `none`.
        return slots_.empty() ? none : slots_[slotFor(name, nameHash)].entry - 1;
    }
    // Starts loading the slot a look-up of a name with this hash reads first, so several
    // look-ups can wait on memory together rather than one after another.
    void prefetch(std::uint64_t nameHash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[home(nameHash, shift_)]);
    }
    bool contains(std::string_view name) const { return find(name) != none; }
    bool contains(std::string_view name, std::uint64_t nameHash) const { return find(name, nameHash) != none; }

    std::size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    std::string_view name(std::uint32_t number) const {
        return std::string_view(text_).substr(offsets_[number], offsets_[number + 1] - offsets_[number]);
    }

private:
    struct Slot {
        std::uint32_t tag = 0;    // high bits of the name's hash
        std::uint32_t entry = 0;  // 1 + the name's number; 0 for an empty slot
    };
    // The low bits of an FNV-1a hash depend on few input bits; multiplying by the golden ratio
    // and keeping the top bits (Fibonacci hashing) lets every bit of the hash pick the slot.
    static std::size_t home(std::uint64_t hash, unsigned shift) {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift);
    }
    // The slot that holds `name`, or the empty slot where it would go.
    std::size_t slotFor(std::string_view name, std::uint64_t nameHash) const;
    void growTo(std::size_t slotCount);

    std::string text_;                    // every name, one after the other
    std::vector<std::uint32_t> offsets_;  // where each name starts, then the end
    std::vector<Slot> slots_;             // a power of two, at most half full
    unsigned shift_ = 64;                 // 64 - log2 of the slot count
};

}  // namespace tolva
