#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "help/HelpCatalog.h"
#include "help/HelpEngine.h"

namespace tolva {
namespace {

// The catalogue's search, slowed and counted: a second query arriving during the first build
// must wait for it, not build again.
struct CountedBuilds {
    std::atomic<int> builds = 0;
    HelpEngine engine{[this] {
        ++builds;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return HelpEngine::buildCatalogSearch();
    }};
};

TEST(HelpEngine, TwoFirstQueriesAtOnceBuildOnceAndBothAreAnswered) {
    CountedBuilds counted;
    std::vector<std::string> first;
    std::vector<std::string> second;
    std::thread a([&] { first = counted.engine.search("kill switch"); });
    std::thread b([&] { second = counted.engine.search("kill switch"); });
    a.join();
    b.join();
    EXPECT_EQ(counted.builds, 1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.front(), "protection.killSwitch");
    counted.engine.warmUp();
    EXPECT_EQ(counted.builds, 1);
}

TEST(HelpEngine, AWarmUpBuildsAndTheAnswerIsTheSameAsWithout) {
    CountedBuilds warmed;
    warmed.engine.warmUp();
    EXPECT_EQ(warmed.builds, 1);
    HelpEngine cold;
    EXPECT_EQ(warmed.engine.search("block adult sites"), cold.search("block adult sites"));
    EXPECT_EQ(warmed.builds, 1);
}

TEST(HelpEngine, AnswersHoldAtMostTwelveAndWordlessQueriesNone) {
    HelpEngine engine;
    for (const char* query : {"", "   ", "?!…", " , . "})
        EXPECT_TRUE(engine.search(query).empty()) << '"' << query << '"';
    // A word every topic's text holds in some form matches far more than twelve.
    const auto broad = engine.search("vigila apps connections block protection shield");
    EXPECT_EQ(broad.size(), HelpEngine::resultLimit);
    for (const auto& id : broad) EXPECT_NE(HelpCatalog::topic(id), nullptr) << id;
}

}  // namespace
}  // namespace tolva
