/*
 * Checks that the filter says maybe to each hash put into it and to few others; a wrong yes is
 * tolerated, a wrong no is not.
 */
#include <gtest/gtest.h>

#include <random>

#include "shields/HashPrefilter.h"

namespace tolva {
namespace {

TEST(HashPrefilter, NeverTurnsAwayAHashItHoldsAndRarelyLetsOthersThrough) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{100'000}}) {
        std::mt19937_64 random(count);
        HashPrefilter prefilter(count);
        std::vector<std::uint64_t> held(count);
        for (auto& hash : held) prefilter.insert(hash = random());
        for (const auto hash : held) ASSERT_TRUE(prefilter.mayContain(hash)) << count;

        int passed = 0;
        constexpr int probes = 50'000;
        for (int i = 0; i < probes; ++i) passed += prefilter.mayContain(random());
        if (count == 0) {
            EXPECT_EQ(passed, 0);
        } else if (count >= 7) {
            // At most 1,499 of the 50,000 probes may pass, under 3 percent. A filter holding one
            // hash is left out of this bound.
            EXPECT_LT(passed, probes * 3 / 100) << count;
        }
    }
    EXPECT_FALSE(HashPrefilter().mayContain(42));
}

}  // namespace
}  // namespace tolva
