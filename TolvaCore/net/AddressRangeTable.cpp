#include "net/AddressRangeTable.h"

#include <algorithm>
#include <tuple>

namespace tolva {

AddressRangeTable::AddressRangeTable(std::span<const CIDR> ranges) {
    for (std::uint32_t position = 0; position < ranges.size(); ++position) {
        const CIDR& range = ranges[position];
        const auto bits = AddressBits::of(range.network);
        const int width = range.network.bitWidth();
        entries_[slot(range.network.family())].push_back(
            {bits.masked(range.prefixLength, width), bits.filled(range.prefixLength, width), position});
    }
    for (auto& entries : entries_) {
        // An outer range comes before the ranges inside it; equal ranges keep their list order.
        std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
            return std::tie(a.first, b.last, a.position) < std::tie(b.first, a.last, b.position);
        });
        // The ranges still open at an entry's start all hold it: the innermost is its parent.
        std::vector<std::uint32_t> open;
        for (std::uint32_t at = 0; at < entries.size(); ++at) {
            while (!open.empty() && entries[open.back()].last < entries[at].first) open.pop_back();
            if (!open.empty()) entries[at].parent = open.back();
            open.push_back(at);
        }
    }
}

}  // namespace tolva
