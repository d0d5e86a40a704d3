#pragma once

#include <cstdint>
#include <ranges>
#include <string_view>
#include <vector>

namespace tolva {

// A set of host names kept only as their 64-bit FNV-1a hashes, sorted ascending (unsigned) and
// without duplicates, so a list of any size is one array searched by bisection. The hash values
// and their order are part of the shield file, so they must never change.
struct DomainHashSet {
    std::vector<std::uint64_t> hashes;

    // The set of `names`, each normalised (lower case, no trailing dots) before it is hashed.
    template <std::ranges::input_range Names>
    static DomainHashSet fromNames(const Names& names) {
        std::vector<std::uint64_t> hashes;
        if constexpr (std::ranges::sized_range<Names>) hashes.reserve(std::ranges::size(names));
        for (const auto& name : names) hashes.push_back(nameHash(name));
        return fromUnsortedHashes(std::move(hashes));
    }
    // Sorts the hashes and drops duplicates.
    static DomainHashSet fromUnsortedHashes(std::vector<std::uint64_t> hashes);

    // The hash a name is stored under: FNV-1a 64 of its normalised UTF-8 bytes.
    static std::uint64_t nameHash(std::string_view name);

    bool contains(std::uint64_t hash) const;
    bool isEmpty() const { return hashes.empty(); }

    friend bool operator==(const DomainHashSet&, const DomainHashSet&) = default;
};

}  // namespace tolva
