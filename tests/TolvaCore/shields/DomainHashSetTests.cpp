#include <gtest/gtest.h>

#include <random>

#include "embedding/HashingEmbedder.h"
#include "shields/DomainHashSet.h"

namespace tolva {
namespace {

TEST(DomainHashSet, NormalisesNamesBeforeHashing) {
    const auto set = DomainHashSet::fromNames(std::vector<std::string>{"Example.com", "example.com.", "example.com"});
    EXPECT_EQ(set.hashes, std::vector<std::uint64_t>{HashingEmbedder::fnv1a64("example.com")});
    EXPECT_EQ(DomainHashSet::nameHash("ÉCOLE.example.."), HashingEmbedder::fnv1a64("école.example"));
}

TEST(DomainHashSet, AnEmptySetHoldsNothing) {
    const auto set = DomainHashSet::fromNames(std::vector<std::string>{});
    EXPECT_TRUE(set.isEmpty());
    for (const std::uint64_t hash : {std::uint64_t{0}, HashingEmbedder::fnv1a64(""), ~std::uint64_t{0}}) {
        EXPECT_FALSE(set.contains(hash));
    }
}

TEST(DomainHashSet, SortsUnsignedAndFindsExactlyItsMembers) {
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

}  // namespace
}  // namespace tolva
