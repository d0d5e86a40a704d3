#include "engine/AddressRangeSet.h"

#include <algorithm>

namespace tolva {

AddressRangeSet::AddressRangeSet(std::span<const CIDR> ranges) {
    for (const auto& range : ranges) {
        auto& prefixes = prefixes_[slot(range.network.family())];
        auto it = std::ranges::find(prefixes, range.prefixLength, &Prefix::length);
        if (it == prefixes.end()) it = prefixes.insert(prefixes.end(), Prefix{range.prefixLength, {}});
        it->networks.insert(range.network);
    }
    for (auto& prefixes : prefixes_) std::ranges::sort(prefixes, std::ranges::greater{}, &Prefix::length);
}

bool AddressRangeSet::contains(const IPAddress& address) const {
    for (const auto& prefix : prefixes_[slot(address.family())]) {
        if (prefix.networks.contains(CIDR::maskNetwork(address, prefix.length))) return true;
    }
    return false;
}

}  // namespace tolva
