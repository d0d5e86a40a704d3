#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shields/DomainHashSet.h"
#include "shields/HashPrefilter.h"
#include "shields/Shield.h"

namespace tolva {

class HostSuffixes;

// What the filter needs to enforce the enabled shields: one hash set per shield and the bypass
// guard (DNS-over-HTTPS resolvers, which would let a browser look names up past the filter).
// An immutable value: look-ups need no lock, and it travels and rests as "FSH1" bytes.
class ShieldSet {
public:
    using Lists = std::map<Shield, DomainHashSet>;  // iterates in declared shield order

    // No lists and no guard.
    ShieldSet() = default;
    // Drops empty lists; keeps the guard only when a guard-activating shield was given.
    ShieldSet(Lists lists, DomainHashSet bypassGuard);

    static const ShieldSet& empty();

    const Lists& lists() const { return lists_; }
    const DomainHashSet& bypassGuard() const { return bypassGuard_; }

    // Only the lists of the `enabled` shields (the ones switched on in the filter settings),
    // with the guard rule applied again.
    ShieldSet restricted(std::span<const Shield> enabled) const;

    // The shield that blocks `host` (a normalised host name), if any. Each shield's list is
    // walked in declared order over the host and its parent domains (never the last label
    // alone); a host on the guard list is blocked by the first enabled guard-activating shield.
    // Address literals match nothing.
    std::optional<Shield> match(std::optional<std::string_view> host) const;
    // The same for a host already normalised and known to be no address literal, cut into its
    // suffixes by the caller (the rule engine hashes a flow's host once for all its look-ups).
    std::optional<Shield> matchName(const HostSuffixes& name) const;
    // Starts loading what `matchName(name)` reads first.
    void prefetch(const HostSuffixes& name) const;

    // The "FSH1" bytes of this set: the payload sent to the filter and the file it keeps.
    std::vector<std::uint8_t> encode() const;
    // The set held by "FSH1" bytes; nothing when they are malformed. An empty buffer is the
    // empty set. The guard rule is not applied: the filter narrows the set with `restricted`.
    static std::optional<ShieldSet> decode(std::span<const std::uint8_t> bytes);

    friend bool operator==(const ShieldSet& a, const ShieldSet& b) {
        return a.lists_ == b.lists_ && a.bypassGuard_ == b.bypassGuard_;
    }

private:
    struct AsRead {};
    ShieldSet(AsRead, Lists lists, DomainHashSet bypassGuard);
    void buildPrefilter();

    Lists lists_;
    DomainHashSet bypassGuard_;
    HashPrefilter prefilter_;  // every hash of the lists and the guard
};

}  // namespace tolva
