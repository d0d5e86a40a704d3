#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "menubar/MenuTracking.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "shell/ManualScheduler.h"
#include "support/RecordingServices.h"

namespace sentora {
namespace {

struct ModelFixture {
    ManualScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    RecordingServices services;
    AppModel model{services, {scheduler, activity, menuTracking}};
};

TEST(AppModelCreation, MakesItsServicesInOrderAndLeavesTheLazyOnesUnmade) {
    ModelFixture fixture;
    // No database: no habit memory.
    EXPECT_EQ(fixture.services.made, (std::vector<std::string>{"clipboard", "prompts", "ai", "appUpdater", "logos",
                                                               "extensionClient", "activator", "rules", "geoResolver",
                                                               "connections", "capture", "autopilot", "agentWatch"}));
    EXPECT_EQ(fixture.model.extensionCheck(), Check::unknown());
    EXPECT_EQ(fixture.model.filterCheck(), Check::unknown());
    EXPECT_EQ(fixture.model.extensionState(), LinkState::disconnected());
    EXPECT_FALSE(fixture.model.busy());
    EXPECT_FALSE(fixture.model.alert());
    EXPECT_FALSE(fixture.model.started());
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
    QSignalSpy spy(&fixture.model, GetParam().signal);
    GetParam().set(fixture.model);
    EXPECT_EQ(spy.count(), 1);
    GetParam().set(fixture.model);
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
    [](const auto& test) { return std::string(test.param.name); });

TEST(AppModelSetters, ChecksDifferByCaseAndText) {
    EXPECT_NE(Check::failed("a"), Check::failed("b"));
    EXPECT_NE(Check::failed("a"), Check::needsAction("a"));
    EXPECT_EQ(Check::ok(), Check::ok());
}

TEST(AppModelSetters, TwoRequestsForOnePageAreDifferent) {
    ModelFixture fixture;
    QSignalSpy spy(&fixture.model, SIGNAL(pageRequestChanged()));
    fixture.model.setPageRequest(PageRequest{Page::connections});
    fixture.model.setPageRequest(PageRequest{Page::connections});
    EXPECT_EQ(spy.count(), 2);
}

}  // namespace
}  // namespace sentora
