/*
 * Follows one shield from the parental page to a blocked connection. The page passes the choice to
 * the list service, which downloads the list and hands it on to the filter; the blocked flow then
 * comes back into the model's connection store, and the page's tile counts it. Downloading and
 * filtering happen in the background, so the test polls with qWaitFor, which keeps the event loop
 * running, for up to ceilingMs.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <string>

#include "parental/ParentalPageState.h"
#include "parental/ShieldFixture.h"
#include "scheduling/GuiQueue.h"
#include "support/ModelOnFilter.h"

namespace sentora {
namespace {

constexpr int ceilingMs = testing::ModelOnFilter::ceilingMs;
// Used both in the simulated connections and in the served list, which must agree for a block to
// happen.
constexpr auto trackerHost = "beacon.tracker.test";

// Asks for the shield's own rule ID too, so a connection blocked by another rule does not count.
bool blockedByShield(const ConnectionStore& connections) {
    const auto events = connections.recentEvents();
    return std::ranges::any_of(events, [](const tolva::FlowEvent& event) {
        return event.kind == tolva::FlowEvent::Kind::blocked &&
               event.matchedRuleID == tolva::Shields::ruleID(tolva::Shield::adsTrackers);
    });
}

// The Ads & Trackers shield turned on, with its list served on loopback, reaches the filter on its
// simulated source: the next connection to a listed name is blocked for the shield, and the
// shield's tile counts it.
TEST(ShieldsToFilter, AShieldTurnedOnBlocksAListedNameInTheFilterAndItsTileCountsIt) {
    // One connection a second for a minute, each with its own ID: those opened before the list
    // arrives pass, and later ones are still to come once it is in force.
    std::string flows = "[";
    for (int second = 1; second <= 60; ++second) {
        flows += (second > 1 ? "," : "") + std::string(R"({"at": )") + std::to_string(second) +
                 R"(, "open": {"id": ")" + tolva::UUID::random().uuidString() +
                 R"(", "pid": 1, "host": "198.51.100.20", "port": 443, "hostname": ")" + trackerHost + R"("}})";
    }
    testing::ModelOnFilter running(flows + "]");
    auto& filter = running.filter;
    auto& model = *running.model;
    auto& scheduler = running.scheduler;
    ASSERT_TRUE(running.connected()) << filter.process().errorText();

    tolva::testing::LoopbackHTTPServer lists;
    lists.server().Get("/shields/dravik-pro.txt", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_content(std::string("# ads and trackers\n") + trackerHost + "\n", "text/plain");
    });
    lists.start();
    tolva::testing::TemporaryFolder cache;
    PooledWork background(std::make_shared<QtGuiQueue>());
    ShieldListService shields(&model.rules(), scheduler,
                              {.cacheFolder = cache.path(),
                               .http = std::make_shared<tolva::CurlHTTPClient>(),
                               .addressOf = ShieldListService::under(lists.baseURL()),
                               .background = &background});
    // Declared after the service it points to, so it is destroyed first; the service in turn goes
    // before its background work and cache folder.
    ParentalPageState page;
    page.setShields(&shields);
    page.setRules(&model.rules());
    page.setScheduler(&scheduler);
    page.setShield("adsTrackers", true);

    EXPECT_TRUE(QTest::qWaitFor([&] { return blockedByShield(model.connections()); }, ceilingMs))
        << filter.process().errorText();
    // Reads the row anew on each call, as a row is a copy. With no such row the empty map gives an
    // empty text, and the wait goes on.
    const auto tile = [&] {
        for (const auto& row : page.tiles()) {
            if (row.toMap()["shield"] == "adsTrackers") return row.toMap();
        }
        return QVariantMap{};
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tile()["blocked"].toString().isEmpty(); }, ceilingMs));
    EXPECT_TRUE(tile()["blocked"].toString().endsWith(" connections blocked in total"));
    // The served list has a comment line and one name, and only the name counts. The first 16
    // characters end just after "blocked ".
    EXPECT_EQ(tile()["list"].toString().left(16), "1 sites blocked ");
}

}  // namespace
}  // namespace sentora
