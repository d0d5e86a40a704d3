#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sentora
