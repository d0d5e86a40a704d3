/*
 * Tests how a process's state and start time are read, first from a prepared tree with known
 * values, then from the live system. In these tests a process that has quit, or whose entry cannot
 * be read, has a state but no start time.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>

#include "ProcessTable.h"
#include "support/TestPaths.h"

namespace tolva::platform {
namespace {

using State = ProcessStatus::State;

const std::filesystem::path fixtureRoot = std::filesystem::path(TOLVA_TEST_FIXTURES) / "proc";

TEST(LinuxProcessTable, ReadsStateAndStartTimeFromAPreparedTree) {
    // At 100 ticks a second, the 123.45 seconds expected below are 12345 ticks after boot.
    const LinuxProcessTable table(fixtureRoot, 100);
    EXPECT_EQ(table.bootTime(), 1'700'000'000);
    EXPECT_EQ(table.bootID(), "0d1c2b3a-4f5e-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_EQ(LinuxProcessTable("/nonexistent").bootID(), std::nullopt);

    // The command name holds ") (": fields are counted from the last ")".
    const auto running = table.status(4242);
    EXPECT_EQ(running.state, State::running);
    EXPECT_EQ(running.startTime, 1'700'000'000 + 123.45);

    struct Case {
        std::int32_t pid;
        State state;
    };
    // Gone and unknown are kept apart: a damaged or unreadable entry does not show that the
    // process has quit.
    const Case cases[] = {
        {4243, State::gone},     // a zombie has quit
        {4299, State::gone},     // no such process
        {4244, State::unknown},  // a stat line cut short
        {4245, State::unknown},  // unreadable
    };
    for (const auto& [pid, state] : cases) {
        const auto status = table.status(pid);
        EXPECT_EQ(status.state, state) << pid;
        EXPECT_FALSE(status.startTime) << pid;
    }
}

TEST(LinuxProcessTable, SeesThisProcessRunningAndAnExitedChildGone) {
    const auto& table = ProcessTable::system();
    const auto self = table.status(getpid());
    EXPECT_EQ(self.state, State::running);
    ASSERT_TRUE(self.startTime);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LE(*self.startTime, now);
    // The start is counted from boot, so it must lie between the boot time and now.
    EXPECT_GE(*self.startTime, static_cast<double>(*table.bootTime()));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    // Exited but not yet collected: a zombie, which has quit.
    siginfo_t exited{};
    // WNOWAIT leaves the zombie in place, so the same pid can be asked about before and after
    // waitpid collects it.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &exited, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(table.status(child).state, State::gone);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(table.status(child).state, State::gone);
}

}  // namespace
}  // namespace tolva::platform
