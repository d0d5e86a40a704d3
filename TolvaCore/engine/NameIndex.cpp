/*
 * Stores names in one text buffer and finds them by linear probing in a table of tags and numbers.
 * Adding grows the table first, then probes once for either the existing name or the free slot to
 * fill.
 */
#include "engine/NameIndex.h"

#include <algorithm>
#include <bit>

namespace tolva {
namespace {

constexpr std::size_t smallestTable = 8;

std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

NameIndex::NameIndex(const std::vector<std::string>& names) {
    reserve(names.size());
    std::size_t textSize = 0;
    for (const auto& name : names) textSize += name.size();
    text_.reserve(textSize);
    for (const auto& name : names) add(name);
}

void NameIndex::reserve(std::size_t count) {
    offsets_.reserve(count + 1);
    // Twice the count, rounded up to a power of two: 5 names give 16 slots.
    const std::size_t wanted = std::bit_ceil(std::max(2 * count, smallestTable));
    if (wanted > slots_.size()) growTo(wanted);
}

std::uint32_t NameIndex::add(std::string_view name) {
    // Growing comes before the probe because it replaces the slots and would invalidate the
    // reference below. With 8 slots, the fifth name makes 10 > 8 and doubles the table.
    if (2 * (size() + 1) > slots_.size()) growTo(std::max(2 * slots_.size(), smallestTable));
    const std::uint64_t nameHash = hash(name);
    Slot& slot = slots_[slotFor(name, nameHash)];
    if (slot.entry != 0) return slot.entry - 1;
    if (offsets_.empty()) offsets_.push_back(0);
    const auto number = static_cast<std::uint32_t>(size());
    text_ += name;
    offsets_.push_back(static_cast<std::uint32_t>(text_.size()));
    slot = Slot{tagOf(nameHash), number + 1};
    return number;
}

std::size_t NameIndex::slotFor(std::string_view name, std::uint64_t nameHash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tagOf(nameHash);
    // Ends because the table is at most half full, so an empty slot always turns up.
    for (std::size_t i = home(nameHash, shift_);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == 0 || (slot.tag == tag && this->name(slot.entry - 1) == name)) return i;
    }
}

void NameIndex::growTo(std::size_t slotCount) {
    slots_.assign(slotCount, Slot{});
    // For 8 slots the shift is 61, which leaves the top 3 bits as an index from 0 to 7.
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(slotCount));
    const std::size_t mask = slotCount - 1;
    for (std::uint32_t number = 0; number < size(); ++number) {
        // Slots keep only the upper half of each hash, so it is computed again from the text.
        const std::uint64_t nameHash = hash(name(number));
        std::size_t i = home(nameHash, shift_);
        while (slots_[i].entry != 0) i = (i + 1) & mask;
        slots_[i] = Slot{tagOf(nameHash), number + 1};
    }
}

}  // namespace tolva
