/*
 * Checks what the application reports about itself: the traffic figures Home reads back from the
 * database, and the protection and menu-bar status. The status is not set directly but follows
 * from the two checks, the link to the filter, the settings and the security score, so the tests
 * change those inputs one by one and read the result. The order of the changes matters, since the
 * model also remembers whether the filter has already run.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <numeric>

#include "firewall/Firewall.h"
#include "home/TrafficFigures.h"
#include "rules/RuleStore.h"
#include "score/SecurityScore.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/TestDatabase.h"
#include "wording/MenuBarSummary.h"
#include "wording/ProtectionStatus.h"

namespace sentora {
namespace {

std::int64_t total(const TrafficFigures::WeekGrid& grid) {
    std::int64_t sum = 0;
    // The sum so far is passed in as the starting value, which carries it from row to row and
    // keeps the addition in 64 bits.
    for (const auto& row : grid) sum = std::accumulate(row.begin(), row.end(), sum);
    return sum;
}

// The figures Home reads of the traffic the model stored.
TrafficFigures::WeekGrid week(AppModel& model, tolva::Date now) {
    return TrafficFigures::storedWeek(model.rules().db().get(), now, tolva::Calendar::current());
}
tolva::DailyStats day(AppModel& model, tolva::Date day) {
    return TrafficFigures::storedDay(model.rules().db().get(), model.rules().rules(), day, tolva::Calendar::current());
}

TEST(AppModelFigures, AMinuteTheModelWritesReachesTheWeekAndTheDayAtOnce) {
    ModelFixture fixture;
    fixture.services.database = tolva::testing::inMemoryDatabase();
    auto& model = fixture.make();
    fixture.scheduler.advance(3600);
    const auto now = fixture.scheduler.now();
    // A minute of the quarter that has just passed: the figures keep that quarter once read.
    const auto minute = tolva::Date{std::floor(now.secondsSince1970 / 900) * 900 - 60};
    // The minute is the last one of the quarter hour before the current one: at 10:07:30 the
    // quarter began at 10:00, so this is 09:59.
    model.recordMinuteTraffic(minute, {{"system:curl", {.bytesIn = 100, .bytesOut = 20, .flows = 2, .blocked = 1}}});
    EXPECT_EQ(total(week(model, now)), 120);
    // Written to the same minute after the week was already read once: the 10 new bytes have to
    // appear on top of the 120, so an earlier read must not hide them.
    model.recordMinuteTraffic(minute, {{"path:/opt/app", {.bytesIn = 5, .bytesOut = 5, .flows = 1, .blocked = 1}}});
    EXPECT_EQ(total(week(model, now)), 130);
    const auto today = day(model, now);
    // The minute may fall on the day before when the test runs just after midnight.
    if (tolva::Calendar::current().startOfDay(now) <= std::optional(minute)) {
        // Both writes count: 2 + 1 flows, and 1 + 1 blocked.
        EXPECT_EQ(today.connections, 3);
        EXPECT_EQ(today.blocked, 2);
    }
}

TEST(AppModelFigures, WithoutADatabaseEveryFigureIsZero) {
    ModelFixture fixture;
    auto& model = fixture.make();
    EXPECT_EQ(week(model, fixture.scheduler.now()), TrafficFigures::WeekGrid{});
    EXPECT_EQ(day(model, fixture.scheduler.now()), tolva::DailyStats::empty);
}

TEST(AppModelProtection, FirewallOffIsOffEvenWithAPrerequisiteMissing) {
    ModelFixture fixture;
    auto& model = fixture.make();
    auto app = fixture.services.rules->appSettings();
    app.firewallEnabled = false;
    fixture.services.rules->setAppSettings(app);
    // A failed check would normally mean "not running"; with the firewall off it must not show
    // through.
    model.firewall().setExtensionCheck(Check::failed("unit missing"));
    EXPECT_EQ(model.firewall().protectionStatus(), tolva::ProtectionStatus::off);
    EXPECT_EQ(model.firewall().protectionStatusName(), "off");

    app.firewallEnabled = true;
    fixture.services.rules->setAppSettings(app);
    // The check is still the failed one from above, so it was only covered up while the firewall
    // was off.
    EXPECT_EQ(model.firewall().protectionStatus(), tolva::ProtectionStatus::notRunning);
    model.firewall().setExtensionCheck(Check::ok());
    model.firewall().setFilterCheck(Check::ok());
    // Both prerequisites, the firewall, alert mode at level home: the score alone decides.
    const auto score = model.firewall().securityScore().value;
    // The expected value is worked out from the score, since the test does not fix it: 75 is
    // already strong, 74 needs attention.
    EXPECT_EQ(model.firewall().protectionStatus(),
              score >= 75 ? tolva::ProtectionStatus::strong : tolva::ProtectionStatus::needsAttention);
}

// The tray and its panel read the menu-bar status: with protection on but no filter running
// (stopped, or its checks failed) they must not say "Protected" while the window says "Not running".
TEST(AppModelProtection, TheTrayCallsNoStoppedFilterProtected) {
    using tolva::MenuBarSummary::Status;
    ModelFixture fixture;
    auto& model = fixture.make();
    model.firewall().setExtensionCheck(Check::ok());
    // One good check is not enough: the extension is fine here, yet the failed filter check alone
    // decides the status.
    model.firewall().setFilterCheck(Check::failed("Sentora can't reach its filter service"));
    EXPECT_EQ(model.firewall().menuBarStatus(), Status::notRunning());
    EXPECT_EQ(tolva::MenuBarSummary::title(model.firewall().menuBarStatus()), "Protection not running");

    auto filter = fixture.services.rules->filterSettings();
    filter.killSwitch = true;  // no filter applies it either
    fixture.services.rules->setFilterSettings(filter);
    EXPECT_EQ(model.firewall().menuBarStatus(), Status::notRunning());
    // The link to the filter is never brought up in this test, and the status still gets as far as
    // protected. Only a link that was up and then went away counts as stopped.
    model.firewall().setFilterCheck(Check::ok());
    // The kill switch was on all along and shows only now that the filter's check is good; from
    // here on it comes before "protected".
    EXPECT_EQ(model.firewall().menuBarStatus(), Status::killSwitch());
    filter.killSwitch = false;
    fixture.services.rules->setFilterSettings(filter);
    EXPECT_EQ(model.firewall().menuBarStatus(), Status::protected_());

    // Protection switched off only watches, running filter or not.
    auto app = fixture.services.rules->appSettings();
    app.firewallEnabled = false;
    fixture.services.rules->setAppSettings(app);
    // Brings a failed check back, so that "observing" has to win over "not running".
    model.firewall().setExtensionCheck(Check::failed("unit missing"));
    EXPECT_EQ(model.firewall().menuBarStatus(), Status::observing());
}

// A filter that ran in this run and went away stopped: not the first set-up's "not running yet".
TEST(AppModelProtection, AFilterThatWentAwayIsStoppedUntilItIsBack) {
    using tolva::MenuBarSummary::Status;
    ModelFixture fixture;
    auto& model = fixture.make();
    auto& firewall = model.firewall();
    firewall.setExtensionCheck(Check::ok());
    firewall.setFilterCheck(Check::ok());
    EXPECT_FALSE(firewall.filterStopped()) << "a link not up yet is the start, not a stop";
    // The step that makes the later loss a stop: the firewall has now seen the filter running
    // once.
    firewall.setExtensionState(LinkState::connectedWith(true));
    // Kept for comparison, because the score decides between strong and needs attention, and the
    // test should hold for either.
    const auto running = firewall.protectionStatus();
    QSignalSpy changed(&firewall, &Firewall::protectionChanged);
    firewall.setExtensionState(LinkState::disconnected());
    // At least one signal, not exactly one: a single change may reach the status by more than one
    // way.
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(firewall.filterStopped());
    EXPECT_EQ(firewall.protectionStatus(), tolva::ProtectionStatus::stopped);
    EXPECT_EQ(firewall.menuBarStatus(), Status::notRunning()) << "the tray calls it protected no more";
    EXPECT_EQ(tolva::detail(firewall.protectionStatus()),
              "The Vigila filter stopped, so connections aren't being checked. Sentora reconnects as soon as it "
              "starts again.");
    firewall.setExtensionState(LinkState::connectedWith(true));
    // The link alone clears the stop; neither check has to be set again.
    EXPECT_EQ(firewall.protectionStatus(), running);
    // Switched off, it is off whether the filter runs or not.
    firewall.setExtensionState(LinkState::disconnected());
    // The link is dropped first, so the firewall is switched off while the filter really counts as
    // stopped, and "off" has to win.
    firewall.setFirewallEnabled(false);
    EXPECT_EQ(firewall.protectionStatus(), tolva::ProtectionStatus::off);
}

TEST(AppModelProtection, EveryInputOfTheStatusReachesItsSignal) {
    ModelFixture fixture;
    fixture.services.database = tolva::testing::inMemoryDatabase();
    auto& model = fixture.make();
    QSignalSpy changed(&model.firewall(), &Firewall::protectionChanged);
    // All of these run on one model, in this order, so each must be a real change from what the
    // ones before it left behind. Setting a value that is already there signals nothing and would
    // fail its turn.
    const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
        {"extension check", [&] { model.firewall().setExtensionCheck(Check::ok()); }},
        {"filter check", [&] { model.firewall().setFilterCheck(Check::ok()); }},
        {"link", [&] { model.firewall().setExtensionState(LinkState::connectedWith(true)); }},
        {"filter settings", [&] { model.firewall().toggleBlockedIP(std::string("1.1.1.1")); }},
        {"app settings", [&] { model.firewall().setFirewallEnabled(false); }},
        {"assistant", [&] { fixture.services.ai->setReady(true); }},
        {"destinations",
         [&] {
             tolva::FlowEvent event;
             event.id = tolva::UUID::random();
             event.kind = tolva::FlowEvent::Kind::opened;
             event.remoteIP = "93.184.216.34";
             fixture.services.connections->ingest(std::vector{event});
         }},
    };
    for (const auto& [name, change] : inputs) {
        // Forgets the signals of the input before, so that each one has to bring its own.
        changed.clear();
        change();
        EXPECT_GE(changed.count(), 1) << name;
    }
}

TEST(AppModelProtection, TheSecurityLevelFollowsWhoeverChangesTheFilterSettings) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QSignalSpy changed(&model.firewall(), &Firewall::settingsChanged);
    auto filter = model.rules().filterSettings();
    filter.securityLevel = tolva::SecurityLevel::paranoid;
    // Goes through the rule store and not through the firewall, which has to notice the change and
    // pass it on.
    model.rules().setFilterSettings(filter);
    EXPECT_EQ(changed.count(), 1);
    // Read by name, as QML reads it. A property missing under that name would give an empty text
    // and fail here.
    EXPECT_EQ(model.firewall().property("securityLevel").toString(), "paranoid");
}

}  // namespace
}  // namespace sentora
