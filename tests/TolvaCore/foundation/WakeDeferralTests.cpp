/*
 * Hands over jobs that append a letter to one string, so the string shows both whether and in
 * which order they ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "foundation/WakeDeferral.h"

namespace tolva {
namespace {

TEST(WakeDeferral, KeepsThisThreadsHandOversUntilTheOutermostEnds) {
    std::string ran;
    WakeDeferral::handOver([&] { ran += "a"; });
    EXPECT_EQ(ran, "a") << "without a deferral a job runs at once";
    {
        WakeDeferral outer;
        WakeDeferral::handOver([&] { ran += "b"; });
        {
            WakeDeferral inner;
            WakeDeferral::handOver([&] {
                ran += "c";
                // Handed over while c itself runs at the end of the outer deferral, d must still
                // run, and after c.
                WakeDeferral::handOver([&] { ran += "d"; });
            });
        }
        // Joining here orders the append of x before the check and keeps two threads from touching
        // the string at once.
        std::thread([&] { WakeDeferral::handOver([&] { ran += "x"; }); }).join();
        EXPECT_EQ(ran, "ax") << "another thread's jobs are not kept";
    }
    EXPECT_EQ(ran, "axbcd");
    WakeDeferral::handOver([&] { ran += "e"; });
    EXPECT_EQ(ran, "axbcde");
}

}  // namespace
}  // namespace tolva
