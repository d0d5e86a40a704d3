/*
 * Drives the firewall part of the model through fakes: enabling the filter with its watchdog,
 * reading the checks, and switching the firewall, kill switch and blocked addresses. Calls go in
 * through model->firewall(); what they did is read back from the checks, the rule store, the
 * database and the journal the fake services write to. Time moves only when a test advances the
 * fixture's scheduler, so the watchdog's 10 s pass without waiting. Failures are injected by
 * setting texts on the fake configuration store before the call that should meet them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "firewall/Firewall.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

using Kind = Check::Kind;

// Entries are compared whole, so "filter.save on" and "filter.save off" are counted apart. The
// cast makes std::count's signed result comparable with the unsigned literals in the tests.
std::size_t countOf(const Journal& journal, const std::string& entry) {
    return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), entry));
}

// A model whose filter link is down and whose rule store has a database.
struct FilterFixture : ModelFixture {
    // The database has to be in services before make() builds the model. Without one, settings
    // still change in the store but nothing is sent to the filter, as the kill switch test at the
    // end shows.
    FilterFixture() {
        services.database = tolva::testing::inMemoryDatabase();
        make();
    }
    FakeFilterConfigurationStore& configuration() { return *services.filterConfiguration; }
    const Journal& journal() const { return services.journal; }
    // Stands in for the filter registering. The watchdog looks for this state when its time is up
    // and then leaves the filter alone.
    void connectLink() { model->firewall().setExtensionState({.connected = true, .healthy = true}); }
};

TEST(FilterWatchdog, AFilterThatRegistersInTimeIsLeftAlone) {
    FilterFixture fixture;
    bool done = false;
    fixture.model->firewall().enableFilter([&] { done = true; });
    // The check turns ok as soon as the configuration is saved, before the link is up; the
    // watchdog deals with the link separately.
    EXPECT_EQ(fixture.model->firewall().filterCheck(), Check::ok());
    fixture.scheduler.advance(9);
    fixture.connectLink();
    EXPECT_FALSE(done);  // the watchdog still waits out its 10 s
    fixture.scheduler.advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(countOf(fixture.journal(), "filter.save off"), 0u);
    EXPECT_FALSE(fixture.model->firewall().filterRestarted());
}

TEST(FilterWatchdog, ASilentFilterIsRestartedExactlyOnce) {
    FilterFixture fixture;
    fixture.model->firewall().enableFilter();
    fixture.model->firewall().enableFilter();  // overlapping runs, as the activator's and a switch's
    // Stops just short of the limit: 9.9 s must bring no restart, and the further 0.1 s reaches 10
    // s and must bring it.
    fixture.scheduler.advance(9.9);
    EXPECT_EQ(countOf(fixture.journal(), "filter.save off"), 0u);
    fixture.scheduler.advance(0.1);
    EXPECT_TRUE(fixture.model->firewall().filterRestarted());
    // Off, then on again: one restart, and it starts no watchdog of its own.
    EXPECT_EQ(countOf(fixture.journal(), "filter.save off"), 1u);
    // Two saves come from the two enableFilter calls and the third from the restart. A restart for
    // each overlapping run would give 2 off and 4 on.
    EXPECT_EQ(countOf(fixture.journal(), "filter.save on"), 3u);
    EXPECT_EQ(fixture.model->firewall().filterCheck(), Check::ok());

    // After the restart the watchdog returns at once.
    bool done = false;
    // The callback runs inside the call this time, since filterRestarted is already set and there
    // is no 10 s wait. Advancing 60 s then shows that no timer was left behind.
    fixture.model->firewall().enableFilter([&] { done = true; });
    EXPECT_TRUE(done);
    fixture.scheduler.advance(60);
    EXPECT_EQ(countOf(fixture.journal(), "filter.save off"), 1u);
}

TEST(FilterWatchdog, AFailedRestartMarksTheFilterCheckFailed) {
    FilterFixture fixture;
    fixture.model->firewall().enableFilter();
    // Set after the first enabling has succeeded, so the watchdog is already running and the
    // failure strikes only when the restart turns the filter on again.
    fixture.configuration().enableFailure = "cannot turn the filter on: rules held by another filter";
    fixture.scheduler.advance(10);
    EXPECT_EQ(fixture.model->firewall().filterCheck(),
              Check::failed("cannot turn the filter on: rules held by another filter"));
    fixture.scheduler.advance(60);
    EXPECT_EQ(countOf(fixture.journal(), "filter.save off"), 1u);  // never a second attempt
}

TEST(FilterEnable, AFailureIsTheCheckAndNoWatchdogRuns) {
    FilterFixture fixture;
    fixture.configuration().saveFailure = "the filter service did not answer";
    bool done = false;
    fixture.model->firewall().enableFilter([&] { done = true; });
    // Completion is reported on failure too, and at once. A caller that waits for the callback
    // would otherwise stay busy for good.
    EXPECT_TRUE(done);
    EXPECT_EQ(fixture.model->firewall().filterCheck(), Check::failed("the filter service did not answer"));
    fixture.scheduler.advance(60);
    EXPECT_FALSE(fixture.model->firewall().filterRestarted());
}

TEST(FilterCheck, ReadsTheConfigurationAndReportsAnUnreachableFilterAsFailed) {
    const auto turnOn = Check::needsAction("Turn on the Sentora content filter.");
    struct Case {
        const char* name;
        bool enabled;
        bool provider;
        bool loadFails;
        Check expected;
    };
    // A filter counts as on only when it is enabled and has a provider configuration; lacking
    // either gives the same request to turn it on. A failed load outranks both, so the unreadable
    // row fails although its stored values look right.
    for (const auto& c : {Case{"on", true, true, false, Check::ok()}, Case{"off", false, true, false, turnOn},
                          Case{"on without a provider", true, false, false, turnOn},
                          Case{"unreadable", true, true, true, Check::failed("no answer")}}) {
        FilterFixture fixture;
        fixture.configuration().configuration.isEnabled = c.enabled;
        if (!c.provider) fixture.configuration().configuration.providerConfiguration.reset();
        if (c.loadFails) fixture.configuration().loadFailure = "no answer";
        fixture.model->firewall().checkFilter();
        EXPECT_EQ(fixture.model->firewall().filterCheck(), c.expected) << c.name;
    }
}

// The set-up guide reads the checks every second: a Turn On that failed keeps its reason on screen.
TEST(FilterCheck, AFailedEnableStaysFailedWhileTheFilterCannotBeReached) {
    FilterFixture fixture;
    // refreshChecks reads the filter only while the extension check is ok. Left unknown, the
    // refreshes below would skip the filter and the test would show nothing.
    fixture.model->firewall().setExtensionCheck(Check::ok());
    fixture.configuration().loadFailure = "Sentora can't reach its filter service: the peer closed the connection";
    fixture.model->firewall().enableFilter();
    // Enabling loads the configuration first, so a load failure is enough to make it fail. The
    // refresh after this meets the same failure and must keep the reason rather than fall back to
    // asking for action.
    ASSERT_EQ(fixture.model->firewall().filterCheck().kind(), Kind::failed);
    fixture.model->firewall().refreshChecks();
    EXPECT_EQ(fixture.model->firewall().filterCheck(),
              Check::failed("Sentora can't reach its filter service: the peer closed the connection"));

    // Once the filter answers, the check says what it finds.
    fixture.configuration().loadFailure.reset();
    fixture.configuration().configuration.isEnabled = false;
    fixture.model->firewall().refreshChecks();
    EXPECT_EQ(fixture.model->firewall().filterCheck(), Check::needsAction("Turn on the Sentora content filter."));
}

TEST(FilterCheck, RefreshAsksTheActivatorOnlyForTheInstalledProgramAndReadsTheFilterWhenActive) {
    struct Case {
        bool installed;
        Check extension;
        bool asksActivator;
        bool readsFilter;
    };
    // All four combinations: the activator is asked only when the program is installed and the
    // extension is not yet ok, while reading the filter depends on the extension check alone,
    // installed or not.
    for (const auto& c : {Case{true, Check::unknown(), true, false}, Case{true, Check::ok(), false, true},
                          Case{false, Check::unknown(), false, false}, Case{false, Check::ok(), false, true}}) {
        ModelFixture fixture;
        fixture.services.installed = c.installed;
        auto& model = fixture.make();
        model.firewall().setExtensionCheck(c.extension);
        bool done = false;
        model.firewall().refreshChecks([&] { done = true; });
        EXPECT_TRUE(done);
        const auto& journal = fixture.services.journal;
        EXPECT_EQ(countOf(journal, "activator.refresh"), c.asksActivator ? 1u : 0u) << c.installed;
        EXPECT_EQ(countOf(journal, "filter.load"), c.readsFilter ? 1u : 0u) << c.installed;
    }
}

TEST(Firewall, SwitchingOffClearsTheKillSwitchStoresAndSends) {
    FilterFixture fixture;
    // With the check already ok, the switch has no filter to enable, so it finishes within the
    // call and busy is false straight after.
    fixture.model->firewall().setFilterCheck(Check::ok());
    auto filter = fixture.services.rules->filterSettings();
    // Turned on beforehand so that its clearing can be seen; the switch back on further down must
    // not restore it.
    filter.killSwitch = true;
    fixture.services.rules->setFilterSettings(filter);
    // Marks the journal's length so that entries from the setup are left out of the exact
    // comparison below.
    const auto mark = fixture.journal().size();

    fixture.model->firewall().setFirewallEnabled(false);
    const auto& stored = fixture.services.rules->filterSettings();
    EXPECT_FALSE(stored.enforcing);
    EXPECT_FALSE(stored.killSwitch);
    EXPECT_FALSE(fixture.services.rules->appSettings().firewallEnabled);
    // The database copy must equal the store's settings, or a restart of the program would bring
    // back the old ones.
    EXPECT_EQ(fixture.services.database->filterSettings(), stored);
    EXPECT_EQ(fixture.journalSince(mark), Journal{"link.settings"});  // no enabling with the check ok
    EXPECT_FALSE(fixture.model->firewall().busy());

    // On again leaves the kill switch as it is.
    fixture.model->firewall().setFirewallEnabled(true);
    EXPECT_TRUE(fixture.services.rules->filterSettings().enforcing);
    EXPECT_FALSE(fixture.services.rules->filterSettings().killSwitch);
}

TEST(Firewall, ANotOkFilterIsEnabledAndASecondSwitchMeanwhileIsDropped) {
    FilterFixture fixture;
    fixture.model->firewall().setFilterCheck(Check::failed("earlier failure"));
    fixture.model->firewall().setFirewallEnabled(true);
    EXPECT_EQ(fixture.model->firewall().filterCheck(), Check::ok());
    // The check is ok as soon as the save succeeds, but busy lasts until enableFilter's callback,
    // which waits for the watchdog.
    EXPECT_TRUE(fixture.model->firewall().busy());  // waiting for the watchdog

    // Ignored while busy: both the stored switch and enforcing keep the values from the first
    // call.
    fixture.model->firewall().setFirewallEnabled(false);
    EXPECT_TRUE(fixture.services.rules->appSettings().firewallEnabled);
    EXPECT_TRUE(fixture.services.rules->filterSettings().enforcing);

    // The link is never connected here, so the watchdog ends in a restart; busy must clear on that
    // path as well.
    fixture.scheduler.advance(10);
    EXPECT_FALSE(fixture.model->firewall().busy());
}

TEST(KillSwitch, RefusedWithTheFirewallOffUnlessTurnedOff) {
    FilterFixture fixture;
    auto app = fixture.services.rules->appSettings();
    app.firewallEnabled = false;
    // Written straight to the store, because setFirewallEnabled would also send settings and
    // change the filter's own.
    fixture.services.rules->setAppSettings(app);
    const auto mark = fixture.journal().size();

    fixture.model->firewall().setKillSwitch(true);
    EXPECT_EQ(fixture.model->navigation().alert(), "Turn the firewall on first.");
    EXPECT_FALSE(fixture.services.rules->filterSettings().killSwitch);
    EXPECT_TRUE(fixture.journalSince(mark).empty());

    // Turning off is allowed with the firewall off, and the settings are sent even though the kill
    // switch was already off.
    fixture.model->firewall().setKillSwitch(false);
    EXPECT_EQ(fixture.journalSince(mark), Journal{"link.settings"});
}

// A plain ModelFixture is used on purpose, since FilterFixture would supply a database. The store
// still takes the new value; only the sending is withheld.
TEST(KillSwitch, WithoutADatabaseNothingIsSentToTheFilter) {
    ModelFixture fixture;
    auto& model = fixture.make();
    const auto mark = fixture.services.journal.size();
    model.firewall().setKillSwitch(true);
    EXPECT_TRUE(fixture.services.rules->filterSettings().killSwitch);
    EXPECT_TRUE(fixture.journalSince(mark).empty());
}

TEST(BlockedAddresses, ToggleRemovesTheFirstOccurrenceOrAppends) {
    using List = std::vector<std::string>;
    struct Case {
        List before;
        List after;
    };
    for (const auto& c : {Case{{}, {"1.1.1.1"}}, Case{{"10.0.0.0/8"}, {"10.0.0.0/8", "1.1.1.1"}},
                          Case{{"1.1.1.1", "9.9.9.9", "1.1.1.1"}, {"9.9.9.9", "1.1.1.1"}},
                          Case{{"1.1.1.10"}, {"1.1.1.10", "1.1.1.1"}}}) {
        FilterFixture fixture;
        auto filter = fixture.services.rules->filterSettings();
        filter.ipBlocklist = c.before;
        fixture.services.rules->setFilterSettings(filter);
        fixture.model->firewall().toggleBlockedIP(std::string("1.1.1.1"));
        EXPECT_EQ(fixture.services.rules->filterSettings().ipBlocklist, c.after);
        // The list is compared in the database too, order included, since a change kept only in
        // memory would pass the line above.
        EXPECT_EQ(fixture.services.database->filterSettings()->ipBlocklist, c.after);
    }
}

}  // namespace
}  // namespace sentora
