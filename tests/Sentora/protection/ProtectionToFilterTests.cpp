#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <string>

#include "database/TolvaDatabase.h"
#include "protection/FirewallViewState.h"
#include "shell/AppModel.h"
#include "support/LinkedModel.h"
#include "support/PageServices.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

// Generous: the filter listens after its self-probe, and the scenario's flows come seconds in.
constexpr int ceilingMs = 60'000;

bool blockedTo(const ConnectionStore& connections, const std::string& address) {
    const auto events = connections.recentEvents();
    return std::ranges::any_of(events, [&](const tolva::FlowEvent& event) {
        return event.kind == tolva::FlowEvent::Kind::blocked && event.remoteIP == address;
    });
}

// An address put on the own blocklist from the page reaches the filter on its simulated source:
// the next connection to it is blocked, and the filter keeps the list it was sent.
TEST(ProtectionToFilter, ABlockedAddressIsBlockedByTheFilter) {
    const std::string address = "203.0.113.7";
    testing::SimulatedFilter filter(testing::SimulatedFilter::opensEverySecond(address, 60));
    // Until the address is blocked every flow asks, and the autopilot lets it through.
    testing::LinkedModel linked(filter);
    AppModel& model = *linked.model;
    FirewallViewState page;
    giveServices(page, model);

    ASSERT_TRUE(linked.connected(ceilingMs)) << filter.process().errorText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.eventsReceived() >= 1; }, ceilingMs))
        << filter.process().errorText();
    EXPECT_FALSE(blockedTo(model.connections(), address));

    page.setBlocklistText(QString::fromStdString(address + "/32 # from the test"));
    page.addToBlocklist();

    EXPECT_TRUE(QTest::qWaitFor([&] { return blockedTo(model.connections(), address); }, ceilingMs))
        << filter.process().errorText();
    filter.process().kill(SIGTERM);
    auto shared = tolva::testing::openDatabase(filter.folder() / "tolva.sqlite");
    EXPECT_EQ(shared->filterSettings()->ipBlocklist, std::vector<std::string>{address});
}

}  // namespace
}  // namespace sentora
