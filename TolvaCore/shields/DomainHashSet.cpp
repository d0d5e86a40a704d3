#include "shields/DomainHashSet.h"

#include <algorithm>

#include "embedding/HashingEmbedder.h"
#include "hosts/HostInput.h"

namespace tolva {

DomainHashSet DomainHashSet::fromUnsortedHashes(std::vector<std::uint64_t> hashes) {
    std::ranges::sort(hashes);
    const auto duplicates = std::ranges::unique(hashes);
    hashes.erase(duplicates.begin(), duplicates.end());
    return DomainHashSet{std::move(hashes)};
}

std::uint64_t DomainHashSet::nameHash(std::string_view name) {
    std::string storage;
    return HashingEmbedder::fnv1a64(HostInput::normalizedHost(name, storage));
}

bool DomainHashSet::contains(std::uint64_t hash) const { return std::ranges::binary_search(hashes, hash); }

}  // namespace tolva
