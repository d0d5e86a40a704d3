/*
 * Answers which shield blocks a host by looking up the hashes of the host and its parent domains
 * in the shields' lists. Both list-taking constructors finish by building the prefilter, which
 * `matchName` asks before a list is searched. The guard list is a fallback that decides only when
 * no shield's own list has matched.
 */
#include "shields/ShieldSet.h"

#include <algorithm>

#include "hosts/HostInput.h"
#include "hosts/HostSuffixes.h"
#include "net/IPAddress.h"

namespace tolva {

ShieldSet::ShieldSet(Lists lists, DomainHashSet bypassGuard) {
    // Decided before empty lists are dropped, so a guard-activating shield counts even when its
    // list is empty.
    const bool guardActive =
        std::ranges::any_of(lists, [](const auto& entry) { return Shields::activatesBypassGuard(entry.first); });
    std::erase_if(lists, [](const auto& entry) { return entry.second.isEmpty(); });
    lists_ = std::move(lists);
    if (guardActive) bypassGuard_ = std::move(bypassGuard);
    buildPrefilter();
}

ShieldSet::ShieldSet(AsRead, Lists lists, DomainHashSet bypassGuard)
    : lists_(std::move(lists)), bypassGuard_(std::move(bypassGuard)) {
    buildPrefilter();
}

void ShieldSet::buildPrefilter() {
    if (lists_.empty()) return;  // nothing can match
    std::size_t count = bypassGuard_.hashes.size();
    for (const auto& [shield, list] : lists_) count += list.hashes.size();
    // Sized from the total: 1000 hashes ask for 187 words and get 256.
    prefilter_ = HashPrefilter(count);
    for (const auto& [shield, list] : lists_) {
        for (const std::uint64_t hash : list.hashes) prefilter_.insert(hash);
    }
    // Needed because `matchName` skips a suffix the prefilter rejects before it asks the guard.
    for (const std::uint64_t hash : bypassGuard_.hashes) prefilter_.insert(hash);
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

std::optional<Shield> ShieldSet::match(std::optional<std::string_view> host) const {
    if (!host || lists_.empty()) return std::nullopt;
    if (IPAddress::parse(*host)) return std::nullopt;
    std::string storage;
    return matchName(HostSuffixes(HostInput::normalizedHost(*host, storage)));
}

void ShieldSet::prefetch(const HostSuffixes& name) const {
    for (std::size_t i = 0; i < name.countWithDot(); ++i) prefilter_.prefetch(name.hash(i));
}

std::optional<Shield> ShieldSet::matchName(const HostSuffixes& name) const {
    if (lists_.empty()) return std::nullopt;
    // Same answer as walking each shield's list in declared order, but every suffix is hashed
    // once: a shield only needs asking while no earlier shield has matched.
    std::optional<Shield> first;
    bool onGuardList = false;
    for (std::size_t i = 0; i < name.countWithDot(); ++i) {
        const std::uint64_t hash = name.hash(i);
        if (!prefilter_.mayContain(hash)) continue;
        for (const auto& [shield, list] : lists_) {
            // Lists come in declared order, so only an earlier shield can still replace the match:
            // a host on the drugs list whose parent domain is on the nsfw list gives nsfw.
            if (first && shield >= *first) break;
            if (list.contains(hash)) first = shield;
        }
        if (!first && !onGuardList) onGuardList = bypassGuard_.contains(hash);
    }
    if (first || !onGuardList) return first;
    for (const auto& [shield, list] : lists_) {
        if (Shields::activatesBypassGuard(shield)) return shield;
    }
    // Reached when the guard is held without a list of any guard-activating shield, as a decoded
    // set can be.
    return std::nullopt;
}

}  // namespace tolva
