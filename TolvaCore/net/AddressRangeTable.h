#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/AddressBits.h"
#include "net/CIDR.h"

namespace tolva {

// A list of address ranges that tells which of them hold an address, for lists whose entries
// carry more than their range (a feed's name, a category). Two ranges are either apart or one
// holds the other, so the ranges holding an address form a chain from the innermost outwards:
// one binary search finds its innermost candidate and the chain gives the rest.
class AddressRangeTable {
public:
    AddressRangeTable() = default;
    explicit AddressRangeTable(std::span<const CIDR> ranges);

    // Calls `visit(position)` with the list position of every range that holds `address`,
    // innermost range first.
    template <class Visit>
    void forEachHolding(const IPAddress& address, Visit&& visit) const {
        const auto& entries = entries_[slot(address.family())];
        const auto bits = AddressBits::of(address);
        const auto after = std::ranges::upper_bound(entries, bits, {}, &Entry::first);
        std::uint32_t at = after == entries.begin() ? none : static_cast<std::uint32_t>(after - entries.begin() - 1);
        while (at != none && entries[at].last < bits) at = entries[at].parent;
        for (; at != none; at = entries[at].parent) visit(std::size_t{entries[at].position});
    }
    bool isEmpty() const { return entries_[0].empty() && entries_[1].empty(); }

private:
    static constexpr std::uint32_t none = ~std::uint32_t{0};
    struct Entry {
        AddressBits first;
        AddressBits last;
        std::uint32_t position = 0;   // in the list the table was built from
        std::uint32_t parent = none;  // the nearest range that holds this one
    };
    static std::size_t slot(IPAddress::Family family) { return family == IPAddress::Family::v4 ? 0 : 1; }

    std::vector<Entry> entries_[2];  // per family, by first address, then the wider range first
};

}  // namespace tolva
