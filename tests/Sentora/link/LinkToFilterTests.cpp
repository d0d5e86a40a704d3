#include <gtest/gtest.h>

#include <unistd.h>
#include <QTest>
#include <algorithm>

#include "LinkAddress.h"
#include "TolvaFilter/support/FilterTestSupport.h"
#include "link/LinkExtensionClient.h"
#include "link/TolvaIDs.h"
#include "menubar/MenuTracking.h"
#include "scheduling/BootClockScheduler.h"
#include "scheduling/GuiQueue.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "support/FakeServices.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

// Generous: the filter listens after its self-probe, and the scenario's flows come seconds in.
constexpr int ceilingMs = 60'000;

// The filter daemon on its simulated source, with folders of the test's own, playing flows; the application's model
// links to it as the running program would.
TEST(LinkToFilter, TheModelRegistersAndReceivesTheFiltersEvents) {
    tolva::testing::TemporaryFolder folder;
    // A flow a second for a minute: however long the link takes to come up, flows follow it.
    std::string flows = "[";
    for (int second = 1; second <= 60; ++second) {
        flows += (second > 1 ? "," : "") + std::string(R"({"at": )") + std::to_string(second) +
                 R"(, "open": {"id": ")" + tolva::UUID::random().uuidString() +
                 R"(", "pid": 1, "host": "93.184.216.34", "port": 443}})";
    }
    tolva::testing::writeText(folder / "flows.json", flows + "]");
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    tolva::testing::ChildProcess filter(
        TOLVA_FILTER_PROGRAM, {"--application", self.string(), "--scenario", (folder / "flows.json").string()},
        {"TOLVA_GROUP_DIR=" + folder.path().string(), "TOLVA_LINK_DIR=" + folder.path().string()});
    const auto socket = *tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), folder.path());

    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    services.makeLink = [&] {
        return std::make_unique<LinkExtensionClient>(
            LinkExtensionClient::Configuration{
                .socketPath = socket,
                .filter = tolva::platform::PeerRequirement(TOLVA_FILTER_PROGRAM, getuid()),
                .reconnectDelay = 0.2},
            scheduler, std::make_shared<QtGuiQueue>());
    };
    AppModel model(services, {scheduler, activity, menuTracking});
    services.activator->onChange({SystemExtensionActivator::State::Kind::activated, {}});

    EXPECT_TRUE(QTest::qWaitFor([&] { return model.extensionState() == LinkState::connectedWith(true); }, ceilingMs))
        << filter.errorText();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.eventsReceived() >= 3; }, ceilingMs)) << filter.errorText();
    const auto& journal = services.journal;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(journal.begin(), journal.end(),
                               [](const auto& entry) { return entry.starts_with("connections.ingest"); });
        },
        ceilingMs));

    // The filter goes away: the link reports it.
    filter.kill(SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.extensionState() == LinkState::disconnected(); }, ceilingMs));
}

}  // namespace
}  // namespace sentora
