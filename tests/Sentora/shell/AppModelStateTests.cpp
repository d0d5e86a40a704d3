#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <functional>

#include "support/CaseName.h"
#include "support/ModelFixture.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

TEST(AppModelCreation, MakesItsServicesInOrderAndLeavesTheLazyOnesUnmade) {
    ModelFixture fixture;
    fixture.services.database = tolva::testing::inMemoryDatabase();
    auto& model = fixture.make();
    EXPECT_EQ(fixture.services.made,
              (std::vector<std::string>{"clipboard", "prompts", "ai", "appUpdater", "logos", "extensionClient",
                                        "activator", "filterPreferences", "rules", "geoResolver", "connections",
                                        "capture", "habitMemory", "autopilot", "agentWatch"}));
    EXPECT_EQ(fixture.services.autopilot->memory(), fixture.services.memory);
    EXPECT_EQ(model.extensionCheck(), Check::unknown());
    EXPECT_EQ(model.filterCheck(), Check::unknown());
    EXPECT_EQ(model.extensionState(), LinkState::disconnected());
    EXPECT_FALSE(model.busy());
    EXPECT_FALSE(model.alert());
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
    EXPECT_EQ(fixture.services.autopilot->network().id, "wifi-home");
    auto network = fixture.services.autopilot->network;
    fixture.model.reset();
    EXPECT_EQ(network(), tolva::NetworkContext::unknown);
}

// Each observable field: a setter with a new value signals once, the same value again signals
// nothing.
struct SetterCase {
    const char* name;
    const char* signal;
    std::function<void(AppModel&)> set;
};

class AppModelSetters : public testing::TestWithParam<SetterCase> {};

TEST_P(AppModelSetters, SignalOnlyWhenTheValueChanges) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QSignalSpy spy(&model, GetParam().signal);
    GetParam().set(model);
    EXPECT_EQ(spy.count(), 1);
    GetParam().set(model);
    EXPECT_EQ(spy.count(), 1);
}

const auto samePage = PageRequest{Page::rules, tolva::UUID::random()};

INSTANTIATE_TEST_SUITE_P(
    AllFields, AppModelSetters,
    testing::Values(
        SetterCase{"extensionCheck", SIGNAL(extensionCheckChanged()),
                   [](AppModel& m) { m.setExtensionCheck(Check::needsAction("approve")); }},
        SetterCase{"filterCheck", SIGNAL(filterCheckChanged()),
                   [](AppModel& m) { m.setFilterCheck(Check::failed("no")); }},
        SetterCase{"extensionState", SIGNAL(extensionStateChanged()),
                   [](AppModel& m) { m.setExtensionState(LinkState::connectedWith(false)); }},
        SetterCase{"busy", SIGNAL(busyChanged()), [](AppModel& m) { m.setBusy(true); }},
        SetterCase{"alert", SIGNAL(alertChanged()), [](AppModel& m) { m.setAlert("Something failed."); }},
        SetterCase{"helpRequest", SIGNAL(helpRequestChanged()),
                   [](AppModel& m) {
                       m.setHelpRequest(HelpRequest{"a", "rules", "b"});
                   }},
        SetterCase{"pageRequest", SIGNAL(pageRequestChanged()), [](AppModel& m) { m.setPageRequest(samePage); }},
        SetterCase{"helpHighlight", SIGNAL(helpHighlightChanged()),
                   [](AppModel& m) { m.setHelpHighlight("killSwitch"); }},
        SetterCase{"preferences", SIGNAL(preferencesChanged()),
                   [](AppModel& m) {
                       m.setPreferences({tolva::Preference{
                           .id = tolva::UUID(), .text = "no ads", .summary = "", .ruleIDs = {}, .createdAt = {}}});
                   }}),
    caseName);

TEST(AppModelSetters, ChecksDifferByCaseAndText) {
    EXPECT_NE(Check::failed("a"), Check::failed("b"));
    EXPECT_NE(Check::failed("a"), Check::needsAction("a"));
    EXPECT_EQ(Check::ok(), Check::ok());
}

TEST(AppModelSetters, TwoRequestsForOnePageAreDifferent) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QSignalSpy spy(&model, SIGNAL(pageRequestChanged()));
    model.setPageRequest(PageRequest{Page::connections});
    model.setPageRequest(PageRequest{Page::connections});
    EXPECT_EQ(spy.count(), 2);
}

}  // namespace
}  // namespace sentora
