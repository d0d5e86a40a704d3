#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <string>

#include "database/TolvaDatabase.h"
#include "rules/RuleStore.h"
#include "ruleseditor/RulesPageState.h"
#include "support/LinkedModel.h"
#include "support/PageServices.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

// Generous: the filter listens after its self-probe, and the scenario's flows come seconds in.
constexpr int ceilingMs = 60'000;

// How many events of `kind` to `address` the application has heard of.
std::size_t eventsTo(const ConnectionStore& connections, const std::string& address, tolva::FlowEvent::Kind kind) {
    const auto events = connections.recentEvents();
    return static_cast<std::size_t>(std::ranges::count_if(
        events, [&](const tolva::FlowEvent& event) { return event.kind == kind && event.remoteIP == address; }));
}

// A rule made in the Rules page's editor reaches the filter on its simulated source and blocks the
// next connection; switched off on the page, it lets the connections after it through again.
TEST(RulesToFilter, ARuleMadeAndSwitchedOffOnThePageReachesTheFilter) {
    const std::string address = "203.0.113.9";
    testing::SimulatedFilter filter(testing::SimulatedFilter::opensEverySecond(address, 90));
    // Without a rule every flow asks, and the autopilot lets it through.
    testing::LinkedModel linked(filter);
    AppModel& model = *linked.model;
    QTemporaryDir settingsFolder;
    RulesPageState page(std::make_unique<QSettings>(settingsFolder.filePath("s.ini"), QSettings::IniFormat));
    giveServices(page, model);

    ASSERT_TRUE(linked.connected(ceilingMs)) << filter.process().errorText();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return eventsTo(model.connections(), address, tolva::FlowEvent::Kind::opened) >= 1; }, ceilingMs))
        << filter.process().errorText();
    EXPECT_EQ(eventsTo(model.connections(), address, tolva::FlowEvent::Kind::blocked), 0u);

    page.addRule();
    ASSERT_TRUE(page.editor());
    page.editor()->chooseKind(3);  // one IP address
    page.editor()->setDestinationText(QString::fromStdString(address));
    page.editor()->commit();
    ASSERT_FALSE(page.editor()) << page.editor()->error().toStdString();
    const auto& stored = model.rules().rules();
    const auto found = std::ranges::find(stored, tolva::RemoteMatcher::ip(address), &tolva::Rule::remote);
    ASSERT_NE(found, stored.end());
    const tolva::Rule made = *found;

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return eventsTo(model.connections(), address, tolva::FlowEvent::Kind::blocked) >= 1; }, ceilingMs))
        << filter.process().errorText();

    page.setRuleEnabled(QString::fromStdString(made.id.uuidString()), false);
    const auto openedBefore = eventsTo(model.connections(), address, tolva::FlowEvent::Kind::opened);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return eventsTo(model.connections(), address, tolva::FlowEvent::Kind::opened) > openedBefore; },
        ceilingMs))
        << filter.process().errorText();

    filter.process().kill(SIGTERM);
    auto shared = tolva::testing::openDatabase(filter.folder() / "tolva.sqlite");
    const auto kept = shared->rules();
    ASSERT_TRUE(kept.has_value());
    const auto keptRule = std::ranges::find(*kept, made.id, &tolva::Rule::id);
    ASSERT_NE(keptRule, kept->end());
    EXPECT_EQ(keptRule->remote, tolva::RemoteMatcher::ip(address));
    EXPECT_FALSE(keptRule->enabled);
}

}  // namespace
}  // namespace sentora
