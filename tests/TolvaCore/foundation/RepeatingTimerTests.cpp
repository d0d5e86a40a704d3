/*
 * Checks when a RepeatingTimer fires, with a VirtualSerialQueue as its clock so that no real time
 * passes. Each test moves the queue forward and compares the recorded run times or counts.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/RepeatingTimer.h"
#include "foundation/VirtualSerialQueue.h"

namespace tolva {
namespace {

TEST(RepeatingTimer, FiresOnTheGridOfItsStartUntilCancelled) {
    VirtualSerialQueue queue;
    const Date start = queue.now();
    std::vector<double> fired;
    RepeatingTimer timer(queue, queue, 1, 1, [&] { fired.push_back(queue.now().secondsSince(start)); });

    queue.advance(0.999);
    EXPECT_TRUE(fired.empty());
    // The clock now stands at 3.5 s, so the runs at 1, 2 and 3 s have happened.
    queue.advance(2.501);
    EXPECT_EQ(fired, (std::vector<double>{1, 2, 3}));

    timer.cancel();
    queue.advance(10);
    EXPECT_EQ(fired, (std::vector<double>{1, 2, 3}));
}

TEST(RepeatingTimer, ARunThatFallsBehindSkipsTheMissedRunsInsteadOfBunchingThem) {
    VirtualSerialQueue queue;
    const Date start = queue.now();
    std::vector<double> fired;
    bool slow = true;
    RepeatingTimer timer(queue, queue, 1, 1, [&] {
        fired.push_back(queue.now().secondsSince(start));
        // The first run takes 2.5 s of the queue's time, as a stuck job would.
        if (std::exchange(slow, false)) queue.advance(2.5);
    });
    queue.advance(6);
    // The first run starts at 1 s and ends at 3.5 s. The runs due at 2 and 3 s are skipped, and
    // the next keeps to the grid at 4 s rather than 4.5 s.
    EXPECT_EQ(fired, (std::vector<double>{1, 4, 5, 6}));
}

TEST(RepeatingTimer, DestroyingItStopsItsQueuedRun) {
    VirtualSerialQueue queue;
    int fired = 0;
    {
        RepeatingTimer timer(queue, queue, 1, 1, [&] { ++fired; });
    }
    // The timer is gone by now, so a run still queued would call into a destroyed object.
    queue.advance(5);
    EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace tolva
