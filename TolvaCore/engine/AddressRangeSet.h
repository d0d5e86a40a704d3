#pragma once

#include <span>
#include <vector>

#include "engine/AddressBits.h"
#include "net/CIDR.h"

namespace tolva {

// A set of address ranges that answers "does some range contain this address" by one binary
// search: the ranges of each family are kept as sorted, merged intervals.
class AddressRangeSet {
public:
    AddressRangeSet() = default;
    explicit AddressRangeSet(std::span<const CIDR> ranges);

    bool contains(const IPAddress& address) const;
    bool isEmpty() const { return intervals_[0].empty() && intervals_[1].empty(); }

private:
    struct Interval {
        AddressBits first;
        AddressBits last;
    };
    static std::size_t slot(IPAddress::Family family) { return family == IPAddress::Family::v4 ? 0 : 1; }

    std::vector<Interval> intervals_[2];  // per family, ascending and disjoint
};

}  // namespace tolva
