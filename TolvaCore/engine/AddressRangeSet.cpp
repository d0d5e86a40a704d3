/*
 * Turns each range into its first and last address, then sorts and merges these per family, so
 * that a look-up needs to check a single interval.
 */
#include "engine/AddressRangeSet.h"

#include <algorithm>

namespace tolva {

AddressRangeSet::AddressRangeSet(std::span<const CIDR> ranges) {
    for (const auto& range : ranges) {
        const auto bits = AddressBits::of(range.network);
        const int width = range.network.bitWidth();
        intervals_[slot(range.network.family())].push_back(
            {bits.masked(range.prefixLength, width), bits.filled(range.prefixLength, width)});
    }
    for (auto& intervals : intervals_) {
        std::ranges::sort(intervals, {}, &Interval::first);
        std::vector<Interval> merged;
        for (const auto& interval : intervals) {
            if (!merged.empty() && interval.first <= merged.back().last) {
                merged.back().last = std::max(merged.back().last, interval.last);
            } else {
                merged.push_back(interval);
            }
        }
        intervals = std::move(merged);
    }
}

bool AddressRangeSet::contains(const IPAddress& address) const {
    const auto& intervals = intervals_[slot(address.family())];
    const auto bits = AddressBits::of(address);
    // The last interval that starts at or before the address.
    const auto after = std::ranges::upper_bound(intervals, bits, {}, &Interval::first);
    // At `begin()` every interval starts after the address, or there are none.
    return after != intervals.begin() && bits <= std::prev(after)->last;
}

}  // namespace tolva
