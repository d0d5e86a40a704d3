/*
 * Checks what a freshly made model holds before it is started, and that its observable fields
 * announce real changes only. The creation tests read the list in which the fake services note
 * what was made. The setter tests run one body over a table: each case names the object that holds
 * the field, the signal to watch and a setter, which is then called twice on a fresh model.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <functional>

#include "firewall/Firewall.h"
#include "navigation/Navigation.h"
#include "support/CaseName.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

TEST(AppModelCreation, MakesItsServicesInOrderAndLeavesTheLazyOnesUnmade) {
    ModelFixture fixture;
    fixture.services.database = tolva::testing::inMemoryDatabase();
    auto& model = fixture.make();
    // Compares the whole list, so a service made out of turn fails, and so does one made too early
    // that should wait for its first use.
    EXPECT_EQ(fixture.services.made,
              (std::vector<std::string>{"clipboard", "prompts", "ai", "appUpdater", "logos", "extensionClient",
                                        "activator", "filterPreferences", "rules", "geoResolver", "connections",
                                        "capture", "habitMemory", "autopilot", "agentWatch"}));
    // Compares pointers: the autopilot must share the one habit memory, not hold another.
    EXPECT_EQ(fixture.services.autopilot->memory(), fixture.services.memory);
    EXPECT_EQ(model.firewall().extensionCheck(), Check::unknown());
    EXPECT_EQ(model.firewall().filterCheck(), Check::unknown());
    EXPECT_EQ(model.firewall().extensionState(), LinkState::disconnected());
    EXPECT_FALSE(model.firewall().busy());
    EXPECT_FALSE(model.navigation().alert());
    EXPECT_FALSE(model.started());
}

TEST(AppModelCreation, WithoutADatabaseTheAutopilotHasNoMemory) {
    ModelFixture fixture;
    fixture.make();
    EXPECT_EQ(std::count(fixture.services.made.begin(), fixture.services.made.end(), "habitMemory"), 0);
    EXPECT_EQ(fixture.services.autopilot->memory(), nullptr);
}

TEST(AppModelCreation, TheAutopilotAsksWhereTheMachineIsThroughPlaces) {
    ModelFixture fixture;
    fixture.make();
    EXPECT_EQ(fixture.services.autopilot->currentNetwork().id, "wifi-home");
}

// Each observable field of the model and of the services it shows views: a setter with a new
// value signals once, the same value again signals nothing.
struct SetterCase {
    const char* name;
    // The object that holds the field: the model, its firewall or its navigation.
    std::function<QObject&(AppModel&)> holder;
    // The text made by SIGNAL(), matched against the holder only when the test runs. A misspelt
    // name compiles, but the spy then counts nothing and the first check fails.
    const char* signal;
    // Called twice on the same model, so it must produce an equal value both times.
    std::function<void(AppModel&)> set;
};

// These three hand back the common base class, so one spy can watch whichever object holds the
// field.
QObject& firewall(AppModel& model) { return model.firewall(); }
QObject& navigation(AppModel& model) { return model.navigation(); }
QObject& itself(AppModel& model) { return model; }

class AppModelSetters : public testing::TestWithParam<SetterCase> {};

TEST_P(AppModelSetters, SignalOnlyWhenTheValueChanges) {
    ModelFixture fixture;
    auto& model = fixture.make();
    // Attached after the model is made, so nothing signalled during creation is counted.
    QSignalSpy spy(&GetParam().holder(model), GetParam().signal);
    GetParam().set(model);
    EXPECT_EQ(spy.count(), 1);
    GetParam().set(model);
    EXPECT_EQ(spy.count(), 1);
}

// Made once and shared by both calls. A request built inside the setter would get a new identity
// each time and signal twice, as the last test here shows.
const auto samePage = PageRequest{Page::rules, tolva::UUID::random()};

INSTANTIATE_TEST_SUITE_P(
    AllFields, AppModelSetters,
    testing::Values(
        SetterCase{"extensionCheck", firewall, SIGNAL(extensionCheckChanged()),
                   [](AppModel& m) { m.firewall().setExtensionCheck(Check::needsAction("approve")); }},
        SetterCase{"filterCheck", firewall, SIGNAL(filterCheckChanged()),
                   [](AppModel& m) { m.firewall().setFilterCheck(Check::failed("no")); }},
        SetterCase{"extensionState", firewall, SIGNAL(extensionStateChanged()),
                   [](AppModel& m) { m.firewall().setExtensionState(LinkState::connectedWith(false)); }},
        SetterCase{"busy", firewall, SIGNAL(busyChanged()), [](AppModel& m) { m.firewall().setBusy(true); }},
        SetterCase{"alert", navigation, SIGNAL(alertChanged()),
                   [](AppModel& m) { m.navigation().setAlert("Something failed."); }},
        SetterCase{"helpRequest", navigation, SIGNAL(helpRequestChanged()),
                   [](AppModel& m) {
                       // Built anew on each call: requests with equal contents count as the same
                       // value and do not signal again.
                       m.navigation().setHelpRequest(HelpRequest{"a", "rules", "b"});
                   }},
        SetterCase{"pageRequest", navigation, SIGNAL(pageRequestChanged()),
                   [](AppModel& m) { m.navigation().setPageRequest(samePage); }},
        SetterCase{"helpHighlight", navigation, SIGNAL(helpHighlightChanged()),
                   [](AppModel& m) { m.navigation().setHelpHighlight("killSwitch"); }},
        SetterCase{"preferences", itself, SIGNAL(preferencesChanged()),
                   [](AppModel& m) {
                       // Uses a default identifier and not a random one, so the preference built
                       // by the second call equals the first.
                       m.setPreferences({tolva::Preference{
                           .id = tolva::UUID(), .text = "no ads", .summary = "", .ruleIDs = {}, .createdAt = {}}});
                   }}),
    caseName);

TEST(AppModelSetters, ChecksDifferByCaseAndText) {
    EXPECT_NE(Check::failed("a"), Check::failed("b"));
    EXPECT_NE(Check::failed("a"), Check::needsAction("a"));
    EXPECT_EQ(Check::ok(), Check::ok());
}

// Asking for a page a second time must reach the window again, even if the user has since moved
// elsewhere. Each request therefore differs from the last although the page is the same, and the
// setter's check for equal values lets both through.
TEST(AppModelSetters, TwoRequestsForOnePageAreDifferent) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QSignalSpy spy(&model.navigation(), SIGNAL(pageRequestChanged()));
    model.navigation().setPageRequest(PageRequest{Page::connections});
    model.navigation().setPageRequest(PageRequest{Page::connections});
    EXPECT_EQ(spy.count(), 2);
}

}  // namespace
}  // namespace sentora
