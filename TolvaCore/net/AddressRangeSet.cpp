#include "net/AddressRangeSet.h"

#include <algorithm>
#include <limits>

namespace tolva {
namespace {

// Whether `first` is the address right after `last`.
bool follows(std::uint32_t last, std::uint32_t first) {
    return last != std::numeric_limits<std::uint32_t>::max() && first == last + 1;
}
bool follows(const AddressBits& last, const AddressBits& first) {
    constexpr auto all = std::numeric_limits<std::uint64_t>::max();
    if (last.low != all) return first.high == last.high && first.low == last.low + 1;
    return last.high != all && first.high == last.high + 1 && first.low == 0;
}

// Sorts the intervals by their first address and merges those that overlap or touch. A range
// inside one that reaches the family's last address merges too, so the binary search that
// relies on disjoint intervals never skips a holding one.
template <class Interval>
void sortAndMerge(std::vector<Interval>& intervals) {
    std::ranges::sort(intervals, {}, &Interval::first);
    std::vector<Interval> merged;
    merged.reserve(intervals.size());
    for (const auto& interval : intervals) {
        if (!merged.empty() && (interval.first <= merged.back().last || follows(merged.back().last, interval.first))) {
            merged.back().last = std::max(merged.back().last, interval.last);
        } else {
            merged.push_back(interval);
        }
    }
    intervals = std::move(merged);
}

// The last interval that starts at or before the address, tested for holding it.
template <class Interval, class Bits>
bool holds(const std::vector<Interval>& intervals, const Bits& address) {
    const auto after = std::ranges::upper_bound(intervals, address, {}, &Interval::first);
    return after != intervals.begin() && address <= std::prev(after)->last;
}

std::uint32_t ipv4Number(const IPAddress& address) {
    std::uint32_t number = 0;
    for (const std::uint8_t byte : address.bytes()) number = (number << 8) | byte;
    return number;
}

}  // namespace

AddressRangeSet::AddressRangeSet(std::span<const CIDR> ranges) {
    for (const auto& range : ranges) {
        const int width = range.network.bitWidth();
        if (range.network.family() == IPAddress::Family::v4) {
            const std::uint32_t network = ipv4Number(range.network);
            const std::uint32_t hostBits =
                range.prefixLength == 0 ? ~std::uint32_t{0} : ~(~std::uint32_t{0} << (width - range.prefixLength));
            v4_.push_back({network & ~hostBits, network | hostBits});
        } else {
            const auto bits = AddressBits::of(range.network);
            v6_.push_back({bits.masked(range.prefixLength, width), bits.filled(range.prefixLength, width)});
        }
    }
    sortAndMerge(v4_);
    sortAndMerge(v6_);
}

AddressRangeSet::AddressRangeSet(std::vector<IPv4Interval> ranges) : v4_(std::move(ranges)) { sortAndMerge(v4_); }

bool AddressRangeSet::contains(const IPAddress& address) const {
    if (address.family() == IPAddress::Family::v4) return containsIPv4(ipv4Number(address));
    return holds(v6_, AddressBits::of(address));
}

bool AddressRangeSet::containsIPv4(std::uint32_t address) const { return holds(v4_, address); }

}  // namespace tolva
