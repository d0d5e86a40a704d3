#include "engine/NameSet.h"

#include <bit>
#include <functional>

namespace tolva {

NameSet::NameSet(const std::vector<std::string>& names) {
    slots_.resize(std::bit_ceil(std::max<std::size_t>(2 * names.size(), 8)));
    offsets_.reserve(names.size() + 1);
    offsets_.push_back(0);
    for (const auto& candidate : names) {
        const std::uint64_t hashValue = hash(candidate);
        Slot& slot = slots_[find(candidate, hashValue)];
        if (slot.entry != 0) continue;
        text_ += candidate;
        slot = Slot{static_cast<std::uint32_t>(hashValue >> 32), static_cast<std::uint32_t>(offsets_.size())};
        offsets_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
}

std::uint64_t NameSet::hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

std::size_t NameSet::find(std::string_view candidate, std::uint64_t hashValue) const {
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hashValue >> 32);
    for (std::size_t i = hashValue & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == 0 || (slot.tag == tag && name(slot.entry - 1) == candidate)) return i;
    }
}

bool NameSet::contains(std::string_view candidate) const {
    if (slots_.empty()) return false;
    return slots_[find(candidate, hash(candidate))].entry != 0;
}

}  // namespace tolva
