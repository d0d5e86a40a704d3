/*
 * Holds the opening of a habit memory at a gate and checks that a search made meanwhile is still
 * answered, with nothing found, once its waiting time is over. The waiting time runs on a
 * scheduler the test advances, while results of the memory arrive through a GUI queue the test
 * runs.
 */
#include <gtest/gtest.h>

#include "assistant/StoredHabitMemory.h"
#include "autopilot/FlowFeatures.h"
#include "embedding/HashingEmbedder.h"
#include "foundation/Clock.h"
#include "scheduling/ManualGuiQueue.h"
#include "scheduling/ManualScheduler.h"
#include "support/Gate.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

using namespace std::chrono_literals;

TEST(StoredHabitMemory, AFlowIsDecidedWithoutTheMemoryWhileItIsStillOpening) {
    tolva::testing::Gate embedderLoaded;
    ManualScheduler scheduler;
    auto gui = std::make_shared<ManualGuiQueue>();
    StoredHabitMemory memory({.database = tolva::testing::inMemoryDatabase(),
                              .loadEmbedder =
                                  [&](bool) {
                                      // Keeps the memory from opening until the test releases the
                                      // gate. The open call below has to return while this still
                                      // waits, since the gate is released later in the same test.
                                      embedderLoaded.wait(20s);
                                      return std::make_shared<tolva::HashingEmbedder>(64);
                                  },
                              .knowledge = {},
                              .languageCode = "en",
                              .clock = std::make_shared<tolva::SystemClock>()},
                             scheduler, gui);
    bool opened = false;
    memory.open(false, [&] { opened = true; });

    tolva::FlowFeatures features;
    features.appKey = "system:curl";
    features.host = "telemetry.example.com";
    std::vector<std::vector<tolva::HabitNeighbour>> answers;
    auto search = [&] {
        memory.similarDecisions(features, "curl", 8,
                                [&](std::vector<tolva::HabitNeighbour> found) { answers.push_back(std::move(found)); });
    };
    search();
    // Ends 0.01 before the limit, and the next step ends 0.01 after it. The answer must come in
    // between.
    scheduler.advance(StoredHabitMemory::similarWait - 0.01);
    EXPECT_TRUE(answers.empty());
    scheduler.advance(0.02);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].empty());

    // Once open, the late answer of the first search is dropped, and a search comes from the memory.
    embedderLoaded.open();
    memory.remember(tolva::DecisionRecord::make(features, "curl", true, tolva::DecisionRecord::Source::prompt,
                                                tolva::Date{1'700'000'000}, 1, tolva::UUID::random()),
                    {});
    // The scheduler is not advanced any more, so this search cannot run into its time limit: its
    // answer has to come from the memory and contain the decision just remembered.
    search();
    ASSERT_TRUE(gui->runUntil([&] { return answers.size() == 2; }, 20s));
    EXPECT_TRUE(opened);
    EXPECT_EQ(answers[1].size(), 1u);
    // A further round trip gives a late answer to the first search time to show up. The count of
    // answers must still be 2.
    std::optional<HabitMemory::Stats> stats;
    memory.stats([&](HabitMemory::Stats given) { stats = std::move(given); });
    ASSERT_TRUE(gui->runUntil([&] { return stats.has_value(); }, 20s));
    EXPECT_EQ(stats->records, 1);
    EXPECT_EQ(answers.size(), 2u);
}

}  // namespace
}  // namespace sentora
