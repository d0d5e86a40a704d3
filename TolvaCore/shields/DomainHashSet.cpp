#include "shields/DomainHashSet.h"

#include <algorithm>

#include "foundation/Hashing.h"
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
    return fnv1a64(HostInput::normalizedHost(name, storage));
}

bool DomainHashSet::contains(std::uint64_t hash) const {
    if (hashes.empty()) return false;
    // Name hashes spread evenly over 64 bits, so a hash sits about hash / 2^64 of the way along
    // the sorted array. Start there and double the step until the hash is bracketed: a cache line
    // or two instead of the twenty steps of a bisection of a large list. Uneven hashes only make
    // the steps longer, never the answer wrong.
    const std::size_t size = hashes.size();
    // (Lists of more than 2^32 hashes, never seen, start in the middle.)
    const std::size_t guess = size <= 0xFFFF'FFFFULL ? static_cast<std::size_t>(((hash >> 32) * size) >> 32) : size / 2;
    const auto begin = hashes.begin();
    if (hashes[guess] == hash) return true;
    std::size_t step = 1;
    if (hashes[guess] < hash) {
        std::size_t below = guess;  // hashes[below] < hash
        while (step < size - below && hashes[below + step] < hash) {
            below += step;
            step *= 2;
        }
        const std::size_t end = step < size - below ? below + step + 1 : size;
        return std::binary_search(begin + static_cast<std::ptrdiff_t>(below + 1),
                                  begin + static_cast<std::ptrdiff_t>(end), hash);
    }
    std::size_t above = guess;  // hashes[above] > hash
    while (step <= above && hashes[above - step] > hash) {
        above -= step;
        step *= 2;
    }
    const std::size_t start = step <= above ? above - step : 0;
    return std::binary_search(begin + static_cast<std::ptrdiff_t>(start), begin + static_cast<std::ptrdiff_t>(above),
                              hash);
}

}  // namespace tolva
