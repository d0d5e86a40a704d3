#include <gtest/gtest.h>

#include "daemon/FilterWatchdog.h"
#include "foundation/VirtualSerialQueue.h"
#include "support/FilterTestSupport.h"

namespace tolva {
namespace {

TEST(FilterWatchdog, FeedsTheWatchdogOnlyWhileTheWorkQueueAnswers) {
    testing::LogCapture log;
    VirtualSerialQueue work;
    int keepAlives = 0;
    FilterWatchdog watchdog(work, nullptr, [&] { ++keepAlives; });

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

TEST(FilterWatchdog, FeedsTheWatchdogOnlyWhileThePacketReaderComesRound) {
    testing::LogCapture log;
    VirtualSerialQueue work;
    std::optional<std::uint64_t> rounds = 1;
    int keepAlives = 0;
    FilterWatchdog watchdog(
        work, [&] { return rounds; }, [&] { ++keepAlives; });
    const auto tick = [&] {
        watchdog.tick();
        work.runDue();
    };

    tick();
    rounds = 5;
    tick();
    EXPECT_EQ(keepAlives, 2);

    // The reader is stuck on a packet while the work queue still runs.
    tick();
    tick();
    EXPECT_EQ(keepAlives, 2);
    EXPECT_EQ(log.matching("packet reader has stopped").size(), 1u);
    rounds = 6;
    tick();
    EXPECT_EQ(keepAlives, 3);
    // A source that stopped reading has no reader to watch.
    rounds.reset();
    tick();
    EXPECT_EQ(keepAlives, 4);
}

}  // namespace
}  // namespace tolva
