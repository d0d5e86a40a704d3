#pragma once

#include <span>
#include <unordered_set>
#include <vector>

#include "net/CIDR.h"

namespace tolva {

// A set of address ranges that answers "does some range contain this address" with one hash
// look-up per distinct prefix length instead of a pass over every range.
class AddressRangeSet {
public:
    AddressRangeSet() = default;
    explicit AddressRangeSet(std::span<const CIDR> ranges);

    bool contains(const IPAddress& address) const;
    bool isEmpty() const { return prefixes_[0].empty() && prefixes_[1].empty(); }

private:
    struct Prefix {
        int length = 0;
        std::unordered_set<IPAddress> networks;
    };
    static std::size_t slot(IPAddress::Family family) { return family == IPAddress::Family::v4 ? 0 : 1; }

    std::vector<Prefix> prefixes_[2];  // per family, longest prefix first
};

}  // namespace tolva
