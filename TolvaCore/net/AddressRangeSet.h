#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/AddressBits.h"
#include "net/CIDR.h"

namespace tolva {

// Address ranges of both families that answer "does some range hold this address" with one
// binary search: each family's ranges are sorted and merged into intervals that neither overlap
// nor touch. IPv4 intervals are 32-bit numbers, so lists of a million ranges stay small.
// Immutable once built.
class AddressRangeSet {
public:
    // An IPv4 range as its first and last address, numbers with the first part most significant.
    struct IPv4Interval {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        friend bool operator==(const IPv4Interval&, const IPv4Interval&) = default;
    };

    AddressRangeSet() = default;
    explicit AddressRangeSet(std::span<const CIDR> ranges);
    // IPv4 ranges in any order, each with first <= last.
    explicit AddressRangeSet(std::vector<IPv4Interval> ranges);

    bool contains(const IPAddress& address) const;
    bool containsIPv4(std::uint32_t address) const;
    bool isEmpty() const { return v4_.empty() && v6_.empty(); }
    // The merged IPv4 intervals, ascending.
    std::span<const IPv4Interval> ipv4Intervals() const { return v4_; }

    friend bool operator==(const AddressRangeSet&, const AddressRangeSet&) = default;

private:
    struct IPv6Interval {
        AddressBits first;
        AddressBits last;
        friend bool operator==(const IPv6Interval&, const IPv6Interval&) = default;
    };

    std::vector<IPv4Interval> v4_;  // ascending, disjoint, never touching
    std::vector<IPv6Interval> v6_;
};

}  // namespace tolva
