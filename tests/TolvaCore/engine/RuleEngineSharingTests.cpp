/*
 * Checks that an engine held through a shared pointer keeps giving the same decisions while
 * another thread swaps in new ones. One thread builds and publishes engines, and two others copy
 * the current pointer under the lock and decide without it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "TolvaCore/engine/EngineFixtures.h"
#include "TolvaCore/engine/RuleEngineTestPeer.h"
#include "engine/RuleEngine.h"

namespace tolva {
namespace {

using namespace engine_test;

// A sizeable engine whose verdict for example.com is the rule `decisive`.
RuleEngine engineWith(const Rule& decisive) {
    auto in = inputs();
    for (int i = 0; i < 2'000; ++i)
        in.rules.push_back(makeRule(RemoteMatcher::host("host" + std::to_string(i) + ".test"), Action::deny));
    in.rules.push_back(decisive);
    for (int i = 0; i < 5'000; ++i) in.threatDomains.push_back("threat" + std::to_string(i) + ".test");
    return RuleEngine(in);
}

TEST(RuleEngineSharing, ReplacingTheEngineNeverDisturbsDecisionsOnTheOneTaken) {
    // As the filter does it: the current engine behind a short lock; each decision on a copy.
    std::mutex lock;
    auto current =
        std::make_shared<const RuleEngine>(engineWith(makeRule(RemoteMatcher::host("example.com"), Action::allow)));
    std::atomic<bool> building{true};

    std::thread builder([&] {
        for (int generation = 0; generation < 30; ++generation) {
            const Action action = generation % 2 ? Action::allow : Action::deny;
            // Built before the lock is taken, so deciders wait only for the pointer swap and not
            // for a whole build.
            auto next =
                std::make_shared<const RuleEngine>(engineWith(makeRule(RemoteMatcher::host("example.com"), action)));
            const std::lock_guard guard(lock);
            current = std::move(next);
        }
        building = false;
    });

    const auto flow = makeFlow("example.com", "93.184.216.34");
    const auto decide = [&] {
        int engineCopies = 0;
        // The second condition guarantees one pass even if the builder has already finished.
        while (building || engineCopies == 0) {
            std::shared_ptr<const RuleEngine> engine;
            {
                const std::lock_guard guard(lock);
                engine = current;
            }
            ++engineCopies;
            const Decision first = engine->decide(flow, everyProcessAlive());
            // The expected ID is read from the very engine in hand, because current may have moved
            // on to the opposite action by now.
            ASSERT_EQ(first.ruleID(), RuleEngineTestPeer(*engine).byHost().find("example.com").front().rule.id);
            for (int i = 0; i < 500; ++i) ASSERT_EQ(engine->decide(flow, everyProcessAlive()), first);
        }
    };
    // Two threads run the same lambda, each with its own counter. A failed ASSERT returns from the
    // lambda alone, so both joins are still reached.
    std::thread decider(decide);
    decide();
    decider.join();
    builder.join();
}

}  // namespace
}  // namespace tolva
