#include <gtest/gtest.h>

#include <unistd.h>
#include <QTest>
#include <algorithm>
#include <functional>

#include "LinkAddress.h"
#include "TolvaFilter/support/FilterTestSupport.h"
#include "firewall/Firewall.h"
#include "link/LinkExtensionClient.h"
#include "link/TolvaIDs.h"
#include "menubar/MenuTracking.h"
#include "rules/RuleStore.h"
#include "scheduling/BootClockScheduler.h"
#include "scheduling/GuiQueue.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "support/FakeServices.h"
#include "support/Fakes.h"
#include "support/SimulatedFilter.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

using testing::SimulatedFilter;

// Generous: the filter listens after its self-probe, and the scenario's flows come seconds in.
constexpr int ceilingMs = 60'000;

// The filter daemon on its simulated source, with folders of the test's own, playing flows; the application's model
// links to it as the running program would.
TEST(LinkToFilter, TheModelRegistersAndReceivesTheFiltersEvents) {
    // A flow a second for a minute: however long the link takes to come up, flows follow it.
    std::string flows = "[";
    for (int second = 1; second <= 60; ++second) {
        flows += (second > 1 ? "," : "") + std::string(R"({"at": )") + std::to_string(second) +
                 R"(, "open": {"id": ")" + tolva::UUID::random().uuidString() +
                 R"(", "pid": 1, "host": "93.184.216.34", "port": 443}})";
    }
    SimulatedFilter filter(flows + "]");

    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    services.makeLink = filter.linkMaker(scheduler);
    AppModel model(services, {scheduler, activity, menuTracking});
    // Every flow asks; the autopilot lets each through at once so that the flows go on.
    services.autopilot->verdict = FakeAutopilot::allowOnce();
    services.activator->onChange({SystemExtensionActivator::State::Kind::activated, {}});

    EXPECT_TRUE(
        QTest::qWaitFor([&] { return model.firewall().extensionState() == LinkState::connectedWith(true); }, ceilingMs))
        << filter.process().errorText();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.eventsReceived() >= 3; }, ceilingMs))
        << filter.process().errorText();
    const auto& journal = services.journal;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(journal.begin(), journal.end(),
                               [](const auto& entry) { return entry.starts_with("connections.ingest"); });
        },
        ceilingMs));

    // The filter goes away: the link reports it.
    filter.process().kill(SIGTERM);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return model.firewall().extensionState() == LinkState::disconnected(); }, ceilingMs));
}

// The application's database is damaged while the filter's copy of the rules is fine: the model's
// link registers, and the filter keeps its rules and settings (an empty or default push would
// have replaced them).
TEST(LinkToFilter, AStoreThatCouldNotLoadLeavesTheFiltersRulesAlone) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.remote = tolva::RemoteMatcher::domain("tracker.example");
    SimulatedFilter filter("[]", [&](const std::filesystem::path& shared) {
        auto database = tolva::testing::openDatabase(shared / "tolva.sqlite");
        (void)database->saveRule(rule);
        auto settings = *database->filterSettings();
        settings.killSwitch = true;
        (void)database->saveFilterSettings(settings);
    });
    const auto& folder = filter.folder();

    tolva::testing::TemporaryFolder applicationFolder;
    tolva::testing::writeText(applicationFolder / "tolva.sqlite", "not a database at all");
    auto opened = RuleStore::Opened::at(applicationFolder / "tolva.sqlite");
    ASSERT_TRUE(opened.error);

    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    services.loadError = opened.error;
    services.makeLink = filter.linkMaker(scheduler);
    AppModel model(services, {scheduler, activity, menuTracking});
    services.activator->onChange({SystemExtensionActivator::State::Kind::activated, {}});

    // The shields go out last on registration; once the filter has written them it has handled
    // everything sent before them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder / "shields.fsh"); }, ceilingMs))
        << filter.process().errorText();
    filter.process().kill(SIGTERM);
    auto shared = tolva::testing::openDatabase(folder / "tolva.sqlite");
    EXPECT_EQ(*shared->rules(), std::vector{rule});
    EXPECT_TRUE(shared->filterSettings()->killSwitch);
}

}  // namespace
}  // namespace sentora
