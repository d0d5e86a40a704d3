#include <gtest/gtest.h>

#include "daemon/WorkQueueWatchdog.h"
#include "foundation/VirtualSerialQueue.h"
#include "support/FilterTestSupport.h"

namespace tolva {
namespace {

TEST(WorkQueueWatchdog, FeedsTheWatchdogOnlyWhileTheWorkQueueAnswers) {
    testing::LogCapture log;
    VirtualSerialQueue work;
    int keepAlives = 0;
    WorkQueueWatchdog watchdog(work, [&] { ++keepAlives; });

    watchdog.tick();
    EXPECT_EQ(keepAlives, 1);
    work.runDue();
    watchdog.tick();
    EXPECT_EQ(keepAlives, 2);

    // The queue is stuck: no keep-alive until it runs again, and one message.
    watchdog.tick();
    watchdog.tick();
    EXPECT_EQ(keepAlives, 2);
    EXPECT_EQ(log.matching("work queue has stopped answering").size(), 1u);
    work.runDue();
    watchdog.tick();
    EXPECT_EQ(keepAlives, 3);
}

}  // namespace
}  // namespace tolva
