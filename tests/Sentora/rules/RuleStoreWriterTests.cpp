#include <gtest/gtest.h>

#include "database/TolvaDatabase.h"
#include "foundation/ThreadSerialQueue.h"
#include "rules/RuleStoreFixture.h"
#include "scheduling/ManualGuiQueue.h"

namespace sentora {
namespace {

// With a writer the settings are stored and encoded off the GUI thread and sent from it: the
// database and the filter end with the last change, whatever overtook what on the way, and a
// send overtaken by a newer change goes out as the newer settings.
TEST(RuleStoreWriter, TheLastChangeIsStoredAndSentAndNothingOlderFollowsIt) {
    RuleStoreFixture fixture;
    auto& store = fixture.make();
    const auto gui = std::make_shared<ManualGuiQueue>();
    const auto writer = std::make_shared<tolva::ThreadSerialQueue>();
    store.setSettingsWriter(writer, gui);

    const auto mark = fixture.journal.size();
    const RuleStore::ThreatLists lists{{"a.example", "b.example"}, {"198.51.100.7"}};
    store.applyThreatLists(lists, lists);  // with the writer's copy made elsewhere
    auto settings = store.filterSettings();
    settings.killSwitch = true;
    store.applyFilterSettings(settings);
    EXPECT_EQ(store.filterSettings().threatDomains, (std::vector<std::string>{"a.example", "b.example"}));

    ASSERT_TRUE(
        gui->runUntil([&] { return fixture.link.sentSettings == store.filterSettings() && gui->pending() == 0; }));
    writer->sync([] {});
    gui->runPending();
    EXPECT_EQ(fixture.link.sentSettings, store.filterSettings());
    EXPECT_EQ(fixture.database->filterSettings(), store.filterSettings());
    // The first change's send was overtaken and went out as the second's, once.
    EXPECT_EQ(
        std::count(fixture.journal.begin() + static_cast<std::ptrdiff_t>(mark), fixture.journal.end(), "link.settings"),
        2);

    // Equal lists change nothing and send nothing.
    const auto before = fixture.journal.size();
    store.applyThreatLists(lists);
    writer->sync([] {});
    gui->runPending();
    EXPECT_EQ(fixture.journal.size(), before);
}

TEST(RuleStoreWriter, AStoreGoneBeforeItsSendArrivesSendsNothing) {
    const auto gui = std::make_shared<ManualGuiQueue>();
    const auto writer = std::make_shared<tolva::ThreadSerialQueue>();
    {
        RuleStoreFixture fixture;
        auto& store = fixture.make();
        store.setSettingsWriter(writer, gui);
        store.applyThreatLists({{"gone.example"}, {}});
        writer->sync([] {});
    }
    // The send finds no store and touches nothing of it (the sanitizer build would see it).
    EXPECT_EQ(gui->runPending(), 1u);
}

}  // namespace
}  // namespace sentora
