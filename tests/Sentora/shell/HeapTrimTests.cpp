#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "scheduling/ManualScheduler.h"
#include "shell/HeapTrim.h"

namespace sentora {
namespace {

struct HeapTrimFixture : testing::Test {
    ManualScheduler scheduler;
    int trims = 0;
    std::unique_ptr<HeapTrim> trim = std::make_unique<HeapTrim>(scheduler, 5.0, [this] { ++trims; });
};

TEST_F(HeapTrimFixture, WorkInOneWhileSharesOneTrimAtItsEnd) {
    trim->afterWork();
    scheduler.advance(2);
    trim->afterWork();
    scheduler.advance(2.9);
    EXPECT_EQ(trims, 0);
    scheduler.advance(0.1);
    EXPECT_EQ(trims, 1);
    scheduler.advance(60);
    EXPECT_EQ(trims, 1) << "no work, no trim";
    trim->afterWork();
    scheduler.advance(5);
    EXPECT_EQ(trims, 2);
}

TEST_F(HeapTrimFixture, ATrimDueAfterItsOwnerIsGoneNeverRuns) {
    trim->afterWork();
    trim.reset();
    scheduler.advance(10);
    EXPECT_EQ(trims, 0);
}

// In a process of its own (the death test's), so the setting stays there. Left to itself, glibc
// would take the second block from the heap, having raised its threshold past the first as that
// one was freed.
TEST(LargeBlocks, KeepTheirOwnMappingAfterOneIsFreed) {
    EXPECT_EXIT(
        {
            if (!mapLargeBlocksApart()) std::_Exit(2);
            const std::size_t bytes = 2 * largeBlockBytes;
            void* first = std::malloc(bytes);
            std::memset(first, 1, bytes);
            std::free(first);
            const auto mappedBefore = ::mallinfo2().hblks;
            void* second = std::malloc(bytes);
            std::memset(second, 1, bytes);
            const bool mapped = ::mallinfo2().hblks == mappedBefore + 1;
            std::free(second);
            std::_Exit(mapped ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sentora
