/*
 * Builds the index of rules by network range: each rule is filed under its network and prefix
 * length, while the distinct prefix lengths are noted per address family, in the order first met.
 */
#include "engine/RuleIndexes.h"

#include <algorithm>

namespace tolva {

RulesByRange::RulesByRange(std::vector<Range> ranges) {
    std::vector<ScreenedRule> rules;
    std::vector<AddressKey> keys;
    rules.reserve(ranges.size());
    keys.reserve(ranges.size());
    for (const auto& [range, rule] : ranges) {
        auto& lengths = prefixLengths_[slot(range.network.family())];
        if (std::ranges::find(lengths, range.prefixLength) == lengths.end()) lengths.push_back(range.prefixLength);
        rules.push_back(rule);
        keys.emplace_back(range.network, range.prefixLength);
    }
    byNetwork_ = EntriesByName<ScreenedRule>(std::move(rules), keys);
}

}  // namespace tolva
