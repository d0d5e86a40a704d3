/*
 * Feeds a control centre state with blocked connections, clock ticks and changed settings, then
 * checks the texts, rows and signals that come out. The fixture builds an app model on an
 * in-memory database, and giveServices ties the state to it. Blocked events go in through the
 * connections service and settings through the rule store. The state follows these inputs while it
 * is live, so the tests call setLive(true) before they expect values. Signal spies are cleared
 * between steps, so that a count covers the latest input alone.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <vector>

#include "controlcenter/ControlCenterState.h"
#include "controlcenter/PanelContent.h"
#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "rules/RuleStore.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

tolva::FlowEvent blockedEvent(std::string ip, tolva::Date at) {
    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    event.kind = tolva::FlowEvent::Kind::blocked;
    event.timestamp = at;
    event.app.path = "/usr/bin/curl";
    event.remoteIP = std::move(ip);
    return event;
}

// Members are built in the order they stand here: makeModel() uses the fixture, so the fixture
// must come first. The state comes last and is therefore destroyed before the model it was given.
struct ControlCenterStateTest : ::testing::Test {
    ModelFixture fixture;
    AppModel& model = makeModel();
    ControlCenterState state;

    AppModel& makeModel() {
        // The database goes into the services before make() is called, so that the model is made
        // with it in place.
        fixture.services.database = tolva::testing::inMemoryDatabase();
        auto& made = fixture.make();
        // A filter that runs: the header calls nothing else protected.
        made.firewall().setExtensionCheck(Check::ok());
        made.firewall().setFilterCheck(Check::ok());
        return made;
    }
    void block(const std::string& ip) {
        fixture.services.connections->ingest(std::vector{blockedEvent(ip, fixture.scheduler.now())});
    }
};

TEST_F(ControlCenterStateTest, HiddenItFollowsNothingAndShowingReadsEveryGroup) {
    giveServices(state, model);
    QSignalSpy traffic(&state, &ControlCenterState::trafficChanged);
    QSignalSpy counters(&state, &ControlCenterState::countersChanged);
    QSignalSpy recent(&state, &ControlCenterState::recentChanged);
    block("192.0.2.1");
    fixture.services.connections->tickSecond(fixture.scheduler.now());
    // Counts cannot be negative, so a sum of zero means that none of the three signals fired.
    EXPECT_EQ(traffic.count() + counters.count() + recent.count(), 0);

    state.setLive(true);
    // The event was blocked while the state was hidden. Going live has to pick up what the
    // services already hold, not just what arrives later.
    EXPECT_EQ(state.recent().size(), 1);
    EXPECT_EQ(state.blockedText(), "1");
    // Going live may signal by itself, so the spies start again from zero here.
    traffic.clear();
    counters.clear();
    recent.clear();

    // Each input reaches its group.
    fixture.services.connections->tickSecond(fixture.scheduler.now().addingSeconds(1));
    EXPECT_GE(traffic.count(), 1);
    block("192.0.2.2");
    EXPECT_GE(counters.count(), 1);
    // One new destination changes the list once. The counts above are lower bounds, since a group
    // may signal more than once for one input.
    EXPECT_EQ(recent.count(), 1);
    EXPECT_EQ(state.blockedText(), "2");
    EXPECT_EQ(state.bytesInText(), "0/s");
    // The series has its full length after just two ticks, so a chart need not wait for history.
    EXPECT_EQ(state.inSeries().size(), PanelContent::historyPoints);

    state.setLive(false);
    traffic.clear();
    block("192.0.2.3");
    fixture.services.connections->tickSecond(fixture.scheduler.now().addingSeconds(2));
    EXPECT_EQ(traffic.count(), 0);
}

TEST_F(ControlCenterStateTest, AllowStoresARuleForTheAddressAndMarksTheRowUntilItFallsOut) {
    giveServices(state, model);
    state.setLive(true);
    block("198.51.100.7");
    ASSERT_EQ(state.recent().size(), 1);
    EXPECT_FALSE(state.recent()[0].toMap()["allowed"].toBool());

    // The store may hold rules already, so the test compares sizes and looks the new rule up by
    // its remote instead of taking a position for granted.
    const auto before = fixture.services.rules->rules().size();
    state.allow(0);
    ASSERT_EQ(fixture.services.rules->rules().size(), before + 1);
    const auto& rules = fixture.services.rules->rules();
    const auto stored = std::ranges::find(rules, tolva::RemoteMatcher::ip("198.51.100.7"), &tolva::Rule::remote);
    // Ends the test here if nothing was found, because the end iterator must not be dereferenced
    // below.
    ASSERT_NE(stored, rules.end()) << "the rule names the address: the event had no host";
    const auto& rule = *stored;
    EXPECT_EQ(rule.action, tolva::Action::allow);
    EXPECT_TRUE(state.recent()[0].toMap()["allowed"].toBool());
    state.allow(7);  // no such row
    EXPECT_EQ(fixture.services.rules->rules().size(), before + 1);

    // Newer destinations push the row down, and it keeps its mark until it falls out.
    for (const auto* ip : {"198.51.100.8", "198.51.100.9", "198.51.100.10"}) block(ip);
    // The first address and three newer ones fill the list exactly. Rows run from newest to
    // oldest, so the first address is now at index 3.
    ASSERT_EQ(state.recent().size(), PanelContent::recentLimit);
    EXPECT_EQ(state.recent()[3].toMap()["destination"], "198.51.100.7");
    EXPECT_TRUE(state.recent()[3].toMap()["allowed"].toBool());
    // A fifth destination drops the marked row. No other row may inherit the mark, which would
    // happen if it were kept by row index.
    block("198.51.100.11");
    for (const auto& row : state.recent()) EXPECT_FALSE(row.toMap()["allowed"].toBool());
}

TEST_F(ControlCenterStateTest, ProtectionOffOnlyWatches) {
    giveServices(state, model);
    state.setLive(true);
    QSignalSpy protection(&state, &ControlCenterState::protectionChanged);
    EXPECT_EQ(state.protectionSubtitle(), "Blocking what your rules say");
    EXPECT_EQ(state.killSwitchSubtitle(), "Cut the internet, keep the home network");
    EXPECT_EQ(state.statusTone(), "success");
    // The settings are a copy: a change counts once the whole value is handed back to the store.
    // The filter settings below work the same way.
    auto settings = fixture.services.rules->appSettings();
    settings.firewallEnabled = false;
    fixture.services.rules->setAppSettings(settings);
    EXPECT_EQ(state.protectionSubtitle(), "Only watching");
    EXPECT_EQ(state.killSwitchSubtitle(), "Turn the firewall on first.") << "the disabled row says why";
    EXPECT_EQ(state.statusTone(), "danger");
    EXPECT_GE(protection.count(), 1) << "the settings reach the switches";
    auto filter = fixture.services.rules->filterSettings();
    filter.killSwitch = true;
    // Cleared so that the next count shows the kill switch's own effect, not that of the firewall
    // setting.
    protection.clear();
    fixture.services.rules->setFilterSettings(filter);
    EXPECT_GE(protection.count(), 1);
    // The firewall is still off here, and the kill switch reads as on all the same.
    EXPECT_TRUE(state.killSwitchOn());
    EXPECT_EQ(state.mascot(), "MascotKillSwitch") << "the header's mascot follows the mode";
}

}  // namespace
}  // namespace sentora
