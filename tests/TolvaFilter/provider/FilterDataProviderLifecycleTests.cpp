/*
 * Takes a started provider through the expiry of prompts, a stop, the death of the registered
 * application and a stop that races with arriving flows. The fixture's tests move the work queue
 * by hand: advance() lets time pass and runDue() runs what is already due. Flows are paused
 * through the test peer, and their verdicts are read back from the shared flows object. The last
 * test does without the fixture and uses real thread queues, because it needs true concurrency.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/ThreadSerialQueue.h"
#include "provider/ProviderTestSupport.h"

namespace tolva {
namespace {

using testing::PausedFlows;

struct LifecycleTests : testing::ProviderFixture {
    PausedFlows flows;

    void SetUp() override { ASSERT_FALSE(start()); }

    void setDefaultAllow(bool allow) {
        // This call only queues the change; runDue() puts it in force before a test pauses a flow.
        provider->defaultActionDidChange(allow);
        queue.runDue();
    }
    PausedFlow pause(const std::string& host, double promptSeconds, double flowSeconds) {
        auto flow = flows.open(host);
        // Both deadlines count from the queue's own time: at 0.2 s, a flow limit of 2.5 falls due
        // at 2.7 s.
        const Date now = queue.now();
        FilterDataProviderTestPeer::pause(*provider, flow, now.addingSeconds(promptSeconds),
                                          now.addingSeconds(flowSeconds));
        return flow;
    }
};

TEST_F(LifecycleTests, ExpiryRunsEverySecondFromStartAndGivesTimedOutFlowsTheDefaultAction) {
    setDefaultAllow(false);
    // Start was at 0; the ticks come at 1, 2, 3 s.
    queue.advance(0.2);
    // Due at 0.7 s, so the tick at 1 s resumes it. The next flow is due at 2.7 s: the tick at 2 s
    // must leave it paused and the one at 3 s takes it.
    const auto early = pause("early.example", 0.5, 0.5);
    const auto udp = pause("slow.example", 60, 2.5);  // the flow's own deadline comes first
    const auto joined = pause("slow.example", 60, 60);
    queue.advance(0.8);
    EXPECT_EQ(flows.resumedWith(early), NewFlowVerdict::drop());
    EXPECT_FALSE(flows.resumedWith(udp));
    EXPECT_TRUE(log.contains("filter info: 1 prompt(s) timed out"));
    queue.advance(1);
    EXPECT_FALSE(flows.resumedWith(udp)) << "resumed before its deadline";
    queue.advance(1);
    EXPECT_EQ(flows.resumedWith(udp), NewFlowVerdict::drop());
    EXPECT_FALSE(flows.resumedWith(joined));
    EXPECT_EQ(FilterDataProviderTestPeer::pendingPrompts(*provider), 1u) << "the prompt waits on for the others";
    // Still the one line from the first prompt: a flow that reaches its own deadline is not logged
    // as a timed-out prompt.
    EXPECT_EQ(log.matching("timed out").size(), 1u);
}

TEST_F(LifecycleTests, StoppingResumesEveryPausedFlowWithTheDefaultActionBeforeItCompletes) {
    const auto first = pause("one.example", 60, 60);
    const auto second = pause("two.example", 60, 60);
    bool resumedBeforeCompletion = false;
    // The verdicts are looked up inside the completion, so the flag is true only if both flows
    // were resumed before it ran. The queue is not run afterwards: the completion has to come
    // before stopFilter returns.
    provider->stopFilter(15, [&] { resumedBeforeCompletion = flows.resumedWith(first) && flows.resumedWith(second); });
    stopped = true;
    EXPECT_TRUE(resumedBeforeCompletion);
    // Allowed by default, with its TLS handshake read and its bytes reported.
    auto expected = NewFlowVerdict::filterData(false, 0, true, 8192);
    expected.shouldReport = true;
    expected.statisticsReportFrequency = NewFlowVerdict::ReportFrequency::medium;
    EXPECT_EQ(flows.resumedWith(first), expected);
    EXPECT_EQ(provider->openFlows().size(), 2u);
    EXPECT_TRUE(log.contains("filter info: stopFilter reason 15"));
    EXPECT_FALSE(std::filesystem::exists(folder / "filter.sock"));
}

TEST_F(LifecycleTests, TheApplicationsEndResumesPausedFlowsAndEventsReachTheNextApplication) {
    const auto configuration = testing::serverConfiguration(folder);
    ASSERT_TRUE(testing::eventually([&] {
        queue.advance(0.1);
        return log.contains("listener active");
    }));
    auto bystander = testing::startApplication(configuration);
    auto app = testing::startApplication(configuration);
    app->send("register");
    ASSERT_EQ(app->waitForOutput("registered"), "registered 1");

    const auto paused = pause("held.example", 60, 60);
    bystander->kill(SIGKILL);  // never registered: its end changes nothing
    app->kill(SIGKILL);
    ASSERT_TRUE(log.waitFor("app disconnected"));
    // Runs due work without advancing the time, so the 60-second deadlines cannot be what resumes
    // the flow.
    ASSERT_TRUE(testing::eventually([&] {
        queue.runDue();
        return flows.resumedWith(paused).has_value();
    }));
    EXPECT_NE(flows.resumedWith(paused)->kind, NewFlowVerdict::Kind::drop);

    // Its event waits in the batcher and leaves with the next one once an application is there.
    auto next = testing::startApplication(configuration);
    next->send("register");
    ASSERT_TRUE(next->waitForOutput("registered 1"));
    const auto later = pause("later.example", 0.5, 0.5);
    // Two seconds take in at least one expiry tick after the 0.5-second deadlines, so this flow
    // gets an event of its own.
    queue.advance(2);
    const auto events = next->waitForOutput("events ");
    ASSERT_TRUE(events);
    // The prefix "events " is seven characters long; the JSON array follows it.
    const auto decoded = JSON::decode<std::vector<FlowEvent>>(JSON::bytesOf(events->substr(7)));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 2u);
    EXPECT_EQ(decoded->at(0).id, paused.event.id);
    EXPECT_EQ(decoded->at(0).verdict, Action::allow);
    EXPECT_EQ(decoded->at(1).id, later.event.id);
}

// Flows keep arriving on the source's threads while the filter stops: each reader of the
// server holds it through its own reference, so nothing it uses goes away under it.
TEST(FilterDataProvider, StoppingWhileFlowsArriveIsSafe) {
    testing::TemporaryFolder folder;
    SystemClock clock;
    for (int round = 0; round < 10; ++round) {
        // Locals are destroyed in reverse order, so the queues and the source outlive this scope's
        // hold on the provider.
        ThreadSerialQueue work, listener, batcher;
        SimulatedFlowSource source;
        auto provider =
            FilterDataProvider::make(testing::environmentIn(folder, clock, work, listener, batcher, source));
        source.setDelegate(provider);
        provider->startFilter([](std::optional<FlowSourceError>) {});

        std::atomic<bool> done = false;
        std::atomic<int> opened = 0;
        std::vector<std::thread> arrivals;
        for (int t = 0; t < 4; ++t) {
            arrivals.emplace_back([&] {
                while (!done) {
                    FlowDescription flow;
                    flow.identifier = UUID::random();
                    flow.remoteEndpoint = FlowEndpoint{"192.0.2.1", 443};
                    source.open(flow);
                    provider->applicationIsRegistered();
                    provider->openFlows();
                    ++opened;
                }
            });
        }
        ASSERT_TRUE(testing::eventually([&] { return opened > 100; }));
        provider->rulesDidChange({testing::ruleFor("a.example", Action::deny)});
        provider->stopFilter(round, [] {});
        EXPECT_FALSE(provider->applicationIsRegistered());
        // Set only after the stop and the check, so the threads keep calling the provider during
        // both. They use these locals by reference and must be joined before the round ends.
        done = true;
        for (auto& thread : arrivals) thread.join();
    }
}

}  // namespace
}  // namespace tolva
