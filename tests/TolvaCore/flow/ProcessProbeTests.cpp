#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <ctime>
#include <map>

#include "flow/LifetimeContext.h"
#include "flow/ProcessInfoProbe.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

// A process id that no longer belongs to any process: a child that has exited and been collected.
std::int32_t exitedChildPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(ProcessInfoProbe, LivenessOfRealProcesses) {
    const std::int32_t self = getpid();
    EXPECT_TRUE(ProcessInfoProbe::isProcessAlive(self));
    EXPECT_TRUE(ProcessInfoProbe::isProcessAlive(self, Date::now()));
    for (const std::int32_t invalid : {0, -1}) {
        EXPECT_FALSE(ProcessInfoProbe::isProcessAlive(invalid)) << invalid;
        EXPECT_FALSE(ProcessInfoProbe::isProcessAlive(invalid, Date::now())) << invalid;
    }
    const std::int32_t exited = exitedChildPid();
    EXPECT_FALSE(ProcessInfoProbe::isProcessAlive(exited));
    EXPECT_FALSE(ProcessInfoProbe::isProcessAlive(exited, Date::now()));

    // Asked about the process that held this id before the current one started, as when an id
    // is reused: that one is gone.
    const Date beforeThisProcess{static_cast<double>(ProcessInfoProbe::bootTime()) - 1};
    EXPECT_FALSE(ProcessInfoProbe::isProcessAlive(self, beforeThisProcess));
}

TEST(ProcessInfoProbe, AnUnreadableTableKeepsProcessesAlive) {
    // The prepared tree: 4242 runs since 1,700,000,123.45, 4243 is a zombie, 4245 is unreadable.
    const platform::LinuxProcessTable table(std::filesystem::path(TOLVA_TEST_FIXTURES) / "proc", 100);
    struct Case {
        std::int32_t pid;
        double seenAt;
        bool alive;
    };
    const Case cases[] = {
        {4242, 1'700'000'200, true},  {4242, 1'700'000'100, false},  // a newer process holds the id
        {4243, 1'700'000'200, false}, {4299, 1'700'000'200, false},
        {4245, 1'700'000'200, true},  {4244, 1'700'000'200, true},
    };
    for (const auto& [pid, seenAt, alive] : cases)
        EXPECT_EQ(ProcessInfoProbe::isProcessAlive(pid, Date{seenAt}, table), alive) << pid;
    EXPECT_TRUE(ProcessInfoProbe::isProcessAlive(4245, table));
    EXPECT_FALSE(ProcessInfoProbe::isProcessAlive(4243, table));

    EXPECT_EQ(ProcessInfoProbe::bootTime(table), 1'700'000'000);
    EXPECT_EQ(ProcessInfoProbe::bootTime(platform::LinuxProcessTable("/nonexistent")), 0);
}

TEST(ProcessInfoProbe, BootTimeIsTheKernels) {
    timespec realtime{}, sinceBoot{};
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &realtime), 0);
    ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &sinceBoot), 0);
    const double kernelBoot = static_cast<double>(realtime.tv_sec - sinceBoot.tv_sec) +
                              static_cast<double>(realtime.tv_nsec - sinceBoot.tv_nsec) / 1e9;
    EXPECT_NEAR(static_cast<double>(ProcessInfoProbe::bootTime()), kernelBoot, 1.5);
}

TEST(LifetimeContext, OnlyRulesUntilTheAppQuitsExpireAndTheyAskAboutTheirCreationTime) {
    std::vector<std::pair<std::int32_t, Date>> asked;
    const LifetimeContext everythingGone{[&](std::int32_t pid, Date seenAt) {
        asked.emplace_back(pid, seenAt);
        return false;
    }};
    Rule rule{.id = UUID::random(), .createdAt = Date{777}};
    for (const auto& lifetime : {Lifetime::once(), Lifetime::untilRestart(), Lifetime::forever()}) {
        rule.lifetime = lifetime;
        EXPECT_FALSE(isExpired(rule, everythingGone));
    }
    EXPECT_TRUE(asked.empty());

    rule.lifetime = Lifetime::untilAppQuits(4242);
    EXPECT_TRUE(isExpired(rule, everythingGone));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, 4242);
    EXPECT_EQ(asked[0].second, Date{777});

    // The system context: this process outlives a rule made now, not one made before it started.
    rule.lifetime = Lifetime::untilAppQuits(getpid());
    rule.createdAt = Date::now();
    EXPECT_FALSE(isExpired(rule, LifetimeContext::system()));
    rule.createdAt = Date{static_cast<double>(ProcessInfoProbe::bootTime()) - 1};
    EXPECT_TRUE(isExpired(rule, LifetimeContext::system()));
    rule.lifetime = Lifetime::untilAppQuits(exitedChildPid());
    rule.createdAt = Date::now();
    EXPECT_TRUE(isExpired(rule, LifetimeContext::system()));
}

// One process table whose boot time moves as the kernel moves it when the wall clock is stepped;
// each process keeps its start in ticks since boot (100 a second).
struct SteppedClockTable final : platform::ProcessTable {
    std::int64_t boot = 1'700'000'000;
    std::map<std::int32_t, std::uint64_t> startTicks;

    platform::ProcessStatus status(std::int32_t pid) const override {
        const auto found = startTicks.find(pid);
        if (found == startTicks.end()) return {platform::ProcessStatus::State::gone, std::nullopt, std::nullopt};
        return {platform::ProcessStatus::State::running, static_cast<double>(boot) + found->second / 100.0,
                found->second};
    }
    std::optional<std::int64_t> bootTime() const override { return boot; }
};

TEST(LifetimeContext, AStepOfTheWallClockDoesNotEndARuleWhoseProcessRuns) {
    SteppedClockTable table;
    table.startTicks = {{42, 1'000}};  // started 10 s after boot
    const LifetimeContext context = LifetimeContext::watching(table);
    Rule rule{.id = UUID::random(), .lifetime = Lifetime::untilAppQuits(42), .createdAt = Date{1'700'000'060}};
    EXPECT_FALSE(isExpired(rule, context));

    table.boot += 3'600;  // a time sync steps the clock an hour forward: the process seems to start later
    EXPECT_FALSE(isExpired(rule, context));
    table.boot -= 7'200;
    EXPECT_FALSE(isExpired(rule, context));

    table.startTicks[42] = 5'000;  // the process quit and another one took its id
    EXPECT_TRUE(isExpired(rule, context));
}

}  // namespace
}  // namespace tolva
