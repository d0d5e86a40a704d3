#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <string>

#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "intel/IntelFixture.h"
#include "menubar/MenuTracking.h"
#include "rules/BuiltInRuleIDs.h"
#include "scheduling/BootClockScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "support/FakeServices.h"
#include "support/Fakes.h"
#include "support/SimulatedFilter.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

// Generous: the filter listens after its self-probe, and the scenario's flows come seconds in.
constexpr int ceilingMs = 60'000;

bool deniedAsThreat(const ConnectionStore& connections, const std::string& name) {
    const auto events = connections.recentEvents();
    return std::ranges::any_of(events, [&](const tolva::FlowEvent& event) {
        return event.kind == tolva::FlowEvent::Kind::blocked && event.remoteHost == name &&
               event.matchedRuleID == tolva::BuiltInRuleIDs::threat;
    });
}

// A domain that a feed lists reaches the filter on its simulated source once threat data is on:
// the next connection to it is denied as a threat, and the filter keeps the list it was sent.
TEST(ThreatsToFilter, ADomainAFeedListsIsDeniedByTheFilterAsAThreat) {
    const std::string name = "listed.threat.example";
    testing::IntelServer server;
    server.serveFeeds();
    server.answer(testing::IntelServer::feedPath("urlhaus"), {200, "# test feed\n127.0.0.1 " + name + "\n"});
    testing::SimulatedFilter filter(testing::SimulatedFilter::opensEverySecond("198.51.100.44", 60, name));

    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    services.database = tolva::testing::inMemoryDatabase();
    services.makeLink = filter.linkMaker(scheduler);
    tolva::testing::TemporaryFolder cache;
    services.makeIntel = [&](AppModel& model) -> std::unique_ptr<IntelService> {
        return std::make_unique<ThreatIntelService>(
            ThreatIntelService::Peers{model.rules(), model.connections(), model.clipboard(), model.scheduler()},
            ThreatIntelService::Setup{.cacheFolder = cache / "intel",
                                      .http = std::make_shared<tolva::CurlHTTPClient>(),
                                      .endpoints = IntelEndpoints::under(server.base()),
                                      .gui = std::make_shared<QtGuiQueue>()});
    };
    AppModel model(services, {scheduler, activity, menuTracking});
    // Until the name is listed every flow asks, and the autopilot lets it through.
    services.autopilot->verdict = FakeAutopilot::allowOnce();
    services.activator->onChange({SystemExtensionActivator::State::Kind::activated, {}});

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model.firewall().extensionState() == LinkState::connectedWith(true); }, ceilingMs))
        << filter.process().errorText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.eventsReceived() >= 1; }, ceilingMs))
        << filter.process().errorText();
    EXPECT_FALSE(deniedAsThreat(model.connections(), name));

    model.intel().setThreatDataEnabled(true);

    EXPECT_TRUE(QTest::qWaitFor([&] { return deniedAsThreat(model.connections(), name); }, ceilingMs))
        << filter.process().errorText();
    filter.process().kill(SIGTERM);
    auto shared = tolva::testing::openDatabase(filter.folder() / "tolva.sqlite");
    const auto stored = shared->filterSettings();
    ASSERT_TRUE(stored);
    EXPECT_NE(std::ranges::find(stored->threatDomains, name), stored->threatDomains.end());
}

}  // namespace
}  // namespace sentora
