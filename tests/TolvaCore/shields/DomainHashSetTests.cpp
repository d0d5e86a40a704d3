/*
 * Checks the set of 64-bit name hashes: how names become hashes, and that look-up finds the
 * members and nothing else. The stored hashes must be sorted as unsigned numbers without
 * duplicates, because the search depends on that order. Seeded random sets compare look-up with
 * known members, in even and in very uneven spreads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "shields/DomainHashSet.h"

namespace tolva {
namespace {

TEST(DomainHashSet, NormalisesNamesBeforeHashing) {
    // The 64-bit FNV-1a hashes of "example.com" and "école.example", as other tools compute them.
    const auto set = DomainHashSet::fromNames(std::vector<std::string>{"Example.com", "example.com.", "example.com"});
    // Three spellings give one hash: case, a trailing dot and repeats make no difference.
    EXPECT_EQ(set.hashes, std::vector<std::uint64_t>{0x576846634e2714c6});
    EXPECT_EQ(DomainHashSet::nameHash("ÉCOLE.example.."), 0xb93629aeeaf62e24);
}

TEST(DomainHashSet, AnEmptySetHoldsNothing) {
    const auto set = DomainHashSet::fromNames(std::vector<std::string>{});
    EXPECT_TRUE(set.isEmpty());
    for (const std::uint64_t hash : {std::uint64_t{0}, DomainHashSet::nameHash(""), ~std::uint64_t{0}}) {
        EXPECT_FALSE(set.contains(hash));
    }
}

TEST(DomainHashSet, SortsUnsignedAndFindsExactlyItsMembers) {
    // Compared as signed numbers, 0x8000000000000000 and ~0 would sort before 5.
    const auto set = DomainHashSet::fromUnsortedHashes({0x8000000000000000ULL, 5, ~0ULL, 5, 0x7FFFFFFFFFFFFFFFULL});
    EXPECT_EQ(set.hashes, (std::vector<std::uint64_t>{5, 0x7FFFFFFFFFFFFFFFULL, 0x8000000000000000ULL, ~0ULL}));

    std::mt19937_64 random(7);
    std::vector<std::uint64_t> members(1001);
    for (auto& hash : members) hash = random() & ~1ULL;  // even members; odd values are absent
    const auto large = DomainHashSet::fromUnsortedHashes(members);
    for (const std::uint64_t hash : members) {
        EXPECT_TRUE(large.contains(hash));
        EXPECT_FALSE(large.contains(hash | 1));
    }
}

TEST(DomainHashSet, FindsExactlyItsMembersHoweverUnevenlyTheyAreSpread) {
    // The look-up starts where an even spread would put a hash; crowded sets make it walk far.
    std::mt19937_64 random(11);
    constexpr std::uint64_t top = ~std::uint64_t{0};
    // The shifts set how tight the crowding is: r >> 40 leaves values below 2^24 and r >> 50 below
    // 2^14. In two clumps the lowest bit of r picks the end of the range, so the middle stays
    // empty.
    const std::pair<const char*, std::uint64_t (*)(std::uint64_t)> spreads[] = {
        {"even", [](std::uint64_t r) { return r; }},
        {"crowded low", [](std::uint64_t r) { return r >> 40; }},
        {"crowded high", [](std::uint64_t r) { return top - (r >> 40); }},
        {"two clumps", [](std::uint64_t r) { return r & 1 ? top - (r >> 50) : r >> 50; }},
    };
    for (const auto& [name, spread] : spreads) {
        SCOPED_TRACE(name);
        for (const std::size_t size : {1u, 2u, 3u, 100u, 5'000u}) {
            std::vector<std::uint64_t> members(size);
            for (auto& hash : members) hash = spread(random()) & ~1ULL;
            const auto set = DomainHashSet::fromUnsortedHashes(members);
            for (const std::uint64_t hash : members) {
                ASSERT_TRUE(set.contains(hash)) << size;
                ASSERT_FALSE(set.contains(hash | 1)) << size;
            }
            // The ends of the range can be members, as 0 and top - 1 are even, so the expected
            // answer comes from a plain binary search of the sorted hashes.
            for (const std::uint64_t probe : {std::uint64_t{0}, std::uint64_t{1}, top, top - 1, spread(random()) | 1}) {
                ASSERT_EQ(set.contains(probe), std::ranges::binary_search(set.hashes, probe)) << size << " " << probe;
            }
        }
    }
}

}  // namespace
}  // namespace tolva
