/*
 * Checks fnv1a64 against known hash values.
 */
#include <gtest/gtest.h>

#include "foundation/Hashing.h"

namespace tolva {
namespace {

TEST(Hashing, Fnv1a64MatchesThePublishedTestVectors) {
    // Empty text gives the starting value unchanged; the static_assert also requires the function
    // to stay usable at compile time.
    static_assert(fnv1a64("") == 0xcbf29ce484222325ULL);
    const std::pair<const char*, std::uint64_t> vectors[] = {
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
        {"chongo was here!\n", 0x46810940eff5f915ULL},
    };
    for (const auto& [text, hash] : vectors) EXPECT_EQ(fnv1a64(text), hash) << text;
}

}  // namespace
}  // namespace tolva
