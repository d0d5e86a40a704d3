#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

// A map from short texts (words, domain names) to small values, filled once and then searched
// in hot loops, such as once per row of a traffic history. A look-up hashes only the length and
// the first and last eight bytes, probes a power-of-two table and compares one key, where a
// standard hash table would hash every byte and divide by a prime. Most texts searched are not
// keys at all: a table of the key lengths seen after each first byte turns them away before
// any hashing.
template <class Value>
class ShortTextMap {
public:
    // The value of `key`, inserted as `Value{}` when missing.
    Value& operator[](std::string_view key) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        Slot& slot = slots_[probe(key)];
        if (!slot.used) {
            slot = Slot{std::string(key), Value{}, true};
            ++count_;
            if (!key.empty()) lengthsByFirstByte_[firstByte(key)] |= lengthBit(key);
        }
        return slot.value;
    }

    // The value of `key`, or nothing.
    const Value* find(std::string_view key) const {
        if (key.empty() ? count_ == 0 : (lengthsByFirstByte_[firstByte(key)] & lengthBit(key)) == 0) return nullptr;
        const Slot& slot = slots_[probe(key)];
        return slot.used ? &slot.value : nullptr;
    }

    std::size_t size() const { return count_; }

private:
    struct Slot {
        std::string key;
        Value value{};
        bool used = false;
    };

    static std::uint8_t firstByte(std::string_view key) { return static_cast<std::uint8_t>(key.front()); }
    // Lengths from 63 up share one bit.
    static std::uint64_t lengthBit(std::string_view key) {
        return std::uint64_t{1} << (key.size() < 63 ? key.size() : 63);
    }

    static std::uint64_t load(const char* bytes, std::size_t count) {
        std::uint64_t word = 0;
        if (count > 0) std::memcpy(&word, bytes, count);
        return word;
    }

    static std::uint64_t hash(std::string_view key) {
        const std::size_t edge = key.size() < 8 ? key.size() : 8;
        const std::uint64_t first = load(key.data(), edge);
        const std::uint64_t last = load(key.data() + key.size() - edge, edge);
        std::uint64_t h =
            (first * 0x9E37'79B9'7F4A'7C15ULL) ^ std::rotl(last * 0xC2B2'AE3D'27D4'EB4FULL, 31) ^ key.size();
        h ^= h >> 29;
        h *= 0xBF58'476D'1CE4'E5B9ULL;
        return h ^ (h >> 32);
    }

    // The slot that holds `key`, or the free slot where it would go.
    std::size_t probe(std::string_view key) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (!slot.used || slot.key == key) return i;
        }
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_ = std::vector<Slot>(old.empty() ? 16 : 2 * old.size());
        for (Slot& slot : old) {
            if (slot.used) slots_[probe(slot.key)] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::uint64_t lengthsByFirstByte_[256] = {};
};

}  // namespace tolva
