#include <gtest/gtest.h>

#include <string>

#include "names/ScopedDNSCache.h"

namespace tolva {
namespace {

AppIdentity program(std::string path) { return AppIdentity{std::nullopt, std::nullopt, std::move(path)}; }

// A program's own names are filed under its key, short or long (the look-up builds the key on the
// stack up to a limit and on the heap beyond it): only that program finds them.
TEST(ScopedDNSCache, OwnNamesServeOnlyTheirProgramWhateverTheLengthOfItsKey) {
    const Date now{1'800'000'000};
    for (const std::size_t length : {8, 202, 203, 204, 205, 600}) {
        SCOPED_TRACE(length);
        ScopedDNSCache cache(100, 600, ScopedDNSCache::defaultSystemResolvers());
        const std::string path = "/opt/" + std::string(length, 'a');
        auto neighbour = path;
        neighbour.back() = 'b';
        cache.insert(program(path), {{"192.0.2.10", "own.example", 60}}, now);
        EXPECT_EQ(cache.name("192.0.2.10", program(path), now), "own.example");
        EXPECT_EQ(cache.name("192.0.2.10", program(neighbour), now), std::nullopt);
        EXPECT_EQ(cache.name("192.0.2.1", program(path), now), std::nullopt);
    }
}

}  // namespace
}  // namespace tolva
