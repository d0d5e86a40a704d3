/*
 * Stresses pausing and resuming with real threads and a real clock. Three threads keep opening
 * flows and note the ones that were paused, while the test's own thread answers, kills the
 * application, shortens deadlines or reports a disconnection at random. The end has a fixed order:
 * stop the filter, stop and join the threads, drain the work queue, and only then check the list.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "foundation/ThreadSerialQueue.h"
#include "json/JSON.h"
#include "provider/VerdictTestSupport.h"

namespace tolva {
namespace {

// Every paused flow is resumed exactly once, whichever comes first: the answer, its own or its
// prompt's deadline, the application's end or the stop. Flows arrive on several threads while
// a seeded sequence of those events runs against them; a flow resumed twice is a fault of the
// source, and every paused flow must have been resumed when the filter has stopped.
TEST(PausedFlowRaces, EveryPausedFlowIsResumedExactlyOnce) {
    // A seed fixes the choices made, not how the threads interleave, so a failure may not repeat
    // with the same seed.
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        testing::TemporaryFolder folder;
        testing::LogCapture log;
        SystemClock clock;
        ThreadSerialQueue work, listener, batcher;
        SimulatedFlowSource source;
        // Atomic because the source may report a fault from whichever thread resumes a flow.
        std::atomic<int> faults = 0;
        source.setFaultHandler([&](const std::string&) { ++faults; });
        const auto configuration = testing::serverConfiguration(folder);
        auto provider =
            FilterDataProvider::make(testing::environmentIn(folder, clock, work, listener, batcher, source));
        source.setDelegate(provider);
        provider->startFilter([](std::optional<FlowSourceError>) {});
        // The application connects to the listener, so it must not be started earlier.
        ASSERT_TRUE(log.waitFor("listener active"));

        testing::writeBytes(folder / "answer.json",
                            JSON::encode(PromptAnswer{Action::allow, Lifetime::once(), RemoteMatcher::any()}));
        auto startApp = [&] {
            auto app = testing::startApplication(configuration);
            app->send("register");
            EXPECT_TRUE(app->waitForOutput("registered 1"));
            app->send("answer " + (folder / "answer.json").string());
            return app;
        };
        auto app = startApp();

        std::mutex pausedMutex;
        std::vector<UUID> paused;
        std::atomic<bool> done = false;
        std::vector<std::thread> arrivals;
        for (unsigned t = 0; t < 3; ++t) {
            // Each thread draws from a generator of its own, as sharing one would be a data race.
            // Seed 1 gives 7, 8 and 9, seed 2 gives 14, 15 and 16.
            arrivals.emplace_back([&, own = std::mt19937(seed * 7 + t)]() mutable {
                while (!done) {
                    FlowDescription flow;
                    flow.identifier = UUID::random();
                    flow.processAuditToken = AuditToken{.pid = 4242, .pidVersion = 1}.bytes();
                    flow.remoteEndpoint = FlowEndpoint{"192.0.2.1", 443};
                    flow.remoteHostname = "host" + std::to_string(own() % 4) + ".example";
                    flow.socketProtocol = own() % 2 ? 6 : 17;
                    if (source.open(flow) == NewFlowVerdict::pause()) {
                        // The flow may already have been resumed by now, which is harmless because
                        // the list is read only after the threads have ended.
                        std::lock_guard lock(pausedMutex);
                        paused.push_back(flow.identifier);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(own() % 2000));
                }
            });
        }

        for (int step = 0; step < 12; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
            switch (random() % 4) {
                case 0: app->send(random() % 2 ? "hold" : "answer " + (folder / "answer.json").string()); break;
                case 1:
                    app->kill(SIGKILL);
                    app = startApp();
                    break;
                case 2: {
                    FilterSettings settings;
                    // Ranges from 0.05 to 0.54: a draw of 137 leaves 37 and gives 0.42.
                    settings.promptDeadline = 0.05 + (random() % 50) / 100.0;
                    provider->settingsDidChange(settings);
                    break;
                }
                case 3: provider->appDisconnected(); break;
            }
        }
        // The threads are still opening flows here, so arrivals during the stop are covered too.
        provider->stopFilter(0, [] {});
        done = true;
        for (auto& thread : arrivals) thread.join();
        // Returns once the jobs queued before it have run, so no resumption is still pending.
        work.sync([] {});

        std::lock_guard lock(pausedMutex);
        // Without a single paused flow the loop below would pass without checking anything.
        EXPECT_FALSE(paused.empty());
        for (const auto& id : paused) EXPECT_TRUE(source.resumedVerdict(id)) << id.uuidString();
        EXPECT_EQ(faults, 0);
    }
}

}  // namespace
}  // namespace tolva
