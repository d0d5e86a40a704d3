#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/SpinningMutex.h"

namespace tolva {
namespace {

// Holders that sometimes sleep inside make the others give up watching and sleep on the lock,
// so both the quick path and the sleeping one must keep every increment.
TEST(SpinningMutex, KeepsOneHolderAtATimeWhetherWaitersWatchOrSleep) {
    SpinningMutex mutex;
    long counter = 0;
    int inside = 0;
    bool overlapped = false;
    constexpr int threads = 6, rounds = 20'000;
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                std::lock_guard lock(mutex);
                if (++inside != 1) overlapped = true;
                ++counter;
                if (round % 2'000 == t) std::this_thread::sleep_for(std::chrono::microseconds(200));
                --inside;
            }
        });
    }
    for (auto& thread : running) thread.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(counter, static_cast<long>(threads) * rounds);
    EXPECT_TRUE(mutex.try_lock());
    EXPECT_FALSE(mutex.try_lock());
    mutex.unlock();
}

}  // namespace
}  // namespace tolva
