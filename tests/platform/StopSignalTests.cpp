#include "StopSignal.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

namespace tolva::platform {
namespace {

// What one poll of the signal saw within `milliseconds`.
short polled(const StopSignal& signal, int milliseconds) {
    pollfd entry = signal.pollEntry();
    return ::poll(&entry, 1, milliseconds) == 1 ? entry.revents : 0;
}

TEST(StopSignal, WakesAPollOnAnotherThreadAndStaysRaised) {
    auto signal = StopSignal::make();
    ASSERT_TRUE(signal) << signal.error().message();
    EXPECT_FALSE(signal->raised());
    EXPECT_EQ(polled(*signal, 0), 0);

    short seen = 0;
    std::thread waiter([&] { seen = polled(*signal, 60'000); });
    signal->raise();
    waiter.join();
    EXPECT_TRUE(seen & POLLIN);
    EXPECT_TRUE(signal->raised());
    // Every later wait returns at once, also after a move.
    EXPECT_TRUE(polled(*signal, 0) & POLLIN);
    const StopSignal moved(std::move(*signal));
    EXPECT_TRUE(moved.raised());
    EXPECT_TRUE(polled(moved, 0) & POLLIN);
}

}  // namespace
}  // namespace tolva::platform
