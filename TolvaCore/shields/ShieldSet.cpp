#include "shields/ShieldSet.h"

#include <algorithm>

namespace tolva {

ShieldSet::ShieldSet(Lists lists, DomainHashSet bypassGuard) {
    const bool guardActive =
        std::ranges::any_of(lists, [](const auto& entry) { return Shields::activatesBypassGuard(entry.first); });
    std::erase_if(lists, [](const auto& entry) { return entry.second.isEmpty(); });
    lists_ = std::move(lists);
    if (guardActive) bypassGuard_ = std::move(bypassGuard);
}

const ShieldSet& ShieldSet::empty() {
    static const ShieldSet set;
    return set;
}

ShieldSet ShieldSet::restricted(std::span<const Shield> enabled) const {
    Lists kept;
    for (const auto& [shield, list] : lists_) {
        if (std::ranges::find(enabled, shield) != enabled.end()) kept.emplace(shield, list);
    }
    return ShieldSet(std::move(kept), bypassGuard_);
}

}  // namespace tolva
