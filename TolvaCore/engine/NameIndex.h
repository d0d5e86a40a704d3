#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

// A large, fixed set of names (the threat lists' domains) laid out flat: the texts in one
// buffer and an open-addressing table of their positions, so a look-up that misses costs one
// hash and usually one memory access, and building needs no allocation per name.
class NameSet {
public:
    NameSet() = default;
    // Repeated names are kept once.
    explicit NameSet(const std::vector<std::string>& names);

    bool contains(std::string_view name) const;
    std::size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
    bool isEmpty() const { return size() == 0; }

private:
    struct Slot {
        std::uint32_t tag = 0;    // high bits of the name's hash
        std::uint32_t entry = 0;  // 1 + the name's number; 0 for an empty slot
    };
    static std::uint64_t hash(std::string_view name);
    std::string_view name(std::uint32_t number) const {
        return std::string_view(text_).substr(offsets_[number], offsets_[number + 1] - offsets_[number]);
    }
    // The slot that holds `name`, or the empty slot where it would go.
    std::size_t find(std::string_view name, std::uint64_t hashValue) const;

    std::string text_;                    // every name, one after the other
    std::vector<std::uint32_t> offsets_;  // where each name starts, then the end
    std::vector<Slot> slots_;             // a power of two, at most half full
};

}  // namespace tolva
