#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

#include "Command.h"
#include "activity/ActivityPageState.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "rules/RuleStore.h"
#include "settingswindow/SettingsPageState.h"
#include "shell/AppModel.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

// The page over a model whose rule store has a database file, so every write is stored and
// every filter setting sent.
struct Page {
    tolva::testing::TemporaryFolder folder;
    ModelFixture fixture;
    AppModel* model = nullptr;
    SettingsPageState state;

    Page() {
        fixture.services.database = RuleStore::Opened::at(file()).database;
        model = &fixture.make();
        giveServices(state, *model);
        state.setAutopilot(&model->autopilot());
        state.setGeoUpdater(&model->geoUpdater());
    }
    std::filesystem::path file() const { return folder / "tolva.sqlite"; }
    RuleStore& rules() { return model->rules(); }
    tolva::FilterSettings stored() const { return *fixture.services.database->filterSettings(); }
    AppSettings storedApp() const {
        return fixture.services.database->value<AppSettings>(AppSettings::storageKey)->value_or(AppSettings{});
    }
    std::size_t entries(std::size_t mark, const char* entry) const {
        const auto journal = fixture.journalSince(mark);
        return static_cast<std::size_t>(std::ranges::count(journal, std::string(entry)));
    }
    // What the sqlite3 tool counts in a table of the file.
    std::string rowsOf(const std::string& table) const {
        const auto run = tolva::platform::runCommand(
            {"/usr/bin/sqlite3", "-batch", file().string(), "SELECT count(*) FROM " + table + ";"});
        return run && run->status == 0 ? run->output : "sqlite3 failed";
    }
};

// Each filter control writes its field, stores the whole record and sends it once, also when the
// value was already the one shown; observers hear only of a change.
TEST(SettingsPageState, FilterControlsStoreAndSendOncePerWriteEvenWhenUnchanged) {
    struct Case {
        const char* control;
        std::function<void(SettingsPageState&)> write;
        std::function<bool(const tolva::FilterSettings&)> written;
    };
    const Case cases[] = {
        {"prompts off", [](auto& s) { s.setPromptsEnabled(false); }, [](auto& f) { return !f.promptsEnabled; }},
        {"prompts on (unchanged)", [](auto& s) { s.setPromptsEnabled(true); },
         [](auto& f) { return f.promptsEnabled; }},
        {"block when unanswered", [](auto& s) { s.setDefaultAllow(false); }, [](auto& f) { return !f.defaultAllow; }},
        {"allow (unchanged)", [](auto& s) { s.setDefaultAllow(true); }, [](auto& f) { return f.defaultAllow; }},
        {"ask for the distribution's programs", [](auto& s) { s.setAllowPlatformBinaries(false); },
         [](auto& f) { return !f.allowPlatformBinaries; }},
        {"wait longer", [](auto& s) { s.increaseDeadline(); }, [](auto& f) { return f.promptDeadline == 70; }},
        {"wait less", [](auto& s) { s.decreaseDeadline(); }, [](auto& f) { return f.promptDeadline == 50; }},
    };
    for (const auto& c : cases) {
        Page page;
        QSignalSpy changed(&page.state, &SettingsPageState::settingsChanged);
        const auto mark = page.fixture.services.journal.size();
        const auto before = page.rules().filterSettings();
        c.write(page.state);
        EXPECT_TRUE(c.written(page.rules().filterSettings())) << c.control;
        EXPECT_EQ(page.stored(), page.rules().filterSettings()) << c.control;
        EXPECT_EQ(page.entries(mark, "link.settings"), 1u) << c.control;
        EXPECT_EQ(changed.count(), before == page.rules().filterSettings() ? 0 : 1) << c.control;
    }
}

// Application switches are stored, never sent to the filter.
TEST(SettingsPageState, AppSwitchesAreStoredAndNotSent) {
    Page page;
    const auto mark = page.fixture.services.journal.size();
    page.state.setShowRatesInMenuBar(false);
    page.state.setAutoRotate(true);
    page.state.setFlowLogEnabled(true);
    page.state.setFlowLogEnabled(true);
    EXPECT_FALSE(page.storedApp().showRatesInMenuBar);
    EXPECT_TRUE(page.storedApp().autoRotate);
    EXPECT_TRUE(page.storedApp().flowLogEnabled);
    EXPECT_TRUE(page.state.flowLogEnabled());
    EXPECT_EQ(page.entries(mark, "link.settings"), 0u);
}

// The stepper walks down to ten seconds and up to ten minutes, every click stored and sent; above
// what the filter holds it says what the filter really waits.
TEST(SettingsPageState, TheDeadlineStepperStopsAtItsBoundsAndSaysWhatIsHeld) {
    Page page;
    const auto mark = page.fixture.services.journal.size();
    EXPECT_EQ(page.state.deadlineDetail(), "60 seconds");
    for (int click = 0; click < 6; ++click) page.state.decreaseDeadline();
    EXPECT_EQ(page.rules().filterSettings().promptDeadline, 10);
    EXPECT_FALSE(page.state.canDecreaseDeadline());
    EXPECT_EQ(page.entries(mark, "link.settings"), 6u);
    for (int click = 0; click < 70; ++click) page.state.increaseDeadline();
    EXPECT_EQ(page.rules().filterSettings().promptDeadline, 600);
    EXPECT_EQ(page.stored().promptDeadline, 600);
    EXPECT_FALSE(page.state.canIncreaseDeadline());
    EXPECT_TRUE(page.state.canDecreaseDeadline());
    EXPECT_EQ(page.state.deadlineDetail(), "600 seconds");
    EXPECT_EQ(page.state.deadlineLabel(), "Wait for my answer: 600 s");
    EXPECT_NE(page.state.deadlineHeldNote().indexOf("70 seconds"), -1);
}

// Another window changing a record (the control centre, a place) reaches the page.
TEST(SettingsPageState, FollowsChangesMadeElsewhere) {
    Page page;
    QSignalSpy changed(&page.state, &SettingsPageState::settingsChanged);
    page.rules().editFilterSettings([](auto& settings) {
        settings.killSwitch = true;
        settings.securityLevel = tolva::SecurityLevel::paranoid;
    });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(page.state.alert());
    EXPECT_EQ(page.state.securityLevel(), "paranoid");
}

// The geo rows follow the updater's status; "Check Now" asks once and not while a check runs.
TEST(SettingsPageState, TheCountryDatabaseRowsFollowTheUpdater) {
    Page page;
    auto& updater = *page.fixture.services.geoUpdater;
    QSignalSpy changed(&page.state, &SettingsPageState::geoChanged);
    EXPECT_FALSE(page.state.hasCityDatabase());
    EXPECT_EQ(page.state.cityDatabaseMonth(), "");
    EXPECT_EQ(page.state.countryDatabaseStatus(), "Not checked yet");
    updater.holdChecks = true;
    const auto mark = page.fixture.services.journal.size();
    page.state.checkNow();
    EXPECT_TRUE(page.state.checking());
    EXPECT_EQ(page.state.countryDatabaseStatus(), "Checking…");
    page.state.checkNow();
    EXPECT_EQ(page.entries(mark, "geo.check"), 1u);
    updater.setStatus(GeoUpdater::Status::updated("2025-03"));
    EXPECT_FALSE(page.state.checking());
    EXPECT_EQ(page.state.countryDatabaseStatus(), "Updated to March 2025");
    EXPECT_EQ(changed.count(), 2);
}

// Deleting the history empties the flow log, the traffic and host-traffic tables and the
// assistant's index of hosts; rules and their usage stay. The count reads what is left.
TEST(SettingsPageState, DeleteHistoryErasesWhatItSaysAndKeepsTheRules) {
    Page page;
    auto& database = *page.fixture.services.database;
    const tolva::Date now{1'750'000'000};
    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    event.timestamp = now;
    event.remoteIP = "93.184.216.34";
    ASSERT_TRUE(database.logFlow(std::vector{event, event}));
    ASSERT_TRUE(database.addTraffic(std::vector<tolva::TrafficSample>{
        {.bucket = now, .span = tolva::TrafficSample::minute, .appKey = "a", .bytesIn = 1, .flows = 1}}));
    ASSERT_TRUE(database.addHostTraffic(
        std::vector<tolva::HostTrafficSample>{{.date = now, .appKey = "a", .host = "example.com", .flows = 1}}));
    const tolva::UUID rule = tolva::UUID::random();
    ASSERT_TRUE(database.recordRuleUsage({{rule, {3, now}}}));
    page.state.refreshLogCount();
    EXPECT_EQ(page.state.savedConnections(), "2");
    for (const char* table : {"flow_log", "traffic", "traffic_quarters", "host_traffic", "rule_usage"}) {
        EXPECT_NE(page.rowsOf(table), "0\n") << table;
    }

    QSignalSpy changed(&page.state, &SettingsPageState::historyChanged);
    const auto mark = page.fixture.services.journal.size();
    page.state.deleteHistory();
    for (const char* table : {"flow_log", "traffic", "traffic_quarters", "host_traffic"}) {
        EXPECT_EQ(page.rowsOf(table), "0\n") << table;
    }
    EXPECT_EQ(page.rowsOf("rule_usage"), "1\n");
    EXPECT_EQ(page.entries(mark, "memory.clearHosts"), 1u);
    EXPECT_EQ(page.state.savedConnections(), "0");
    EXPECT_EQ(page.state.historyError(), "");
    EXPECT_EQ(changed.count(), 1);
}

// Without a database there is nothing to count or erase (the assistant has no memory either),
// and nothing fails.
TEST(SettingsPageState, WithoutADatabaseThereIsNothingToErase) {
    ModelFixture fixture;
    auto& model = fixture.make();
    SettingsPageState state;
    giveServices(state, model);
    state.setAutopilot(&model.autopilot());
    const auto mark = fixture.services.journal.size();
    state.deleteHistory();
    EXPECT_EQ(state.savedConnections(), "0");
    EXPECT_EQ(state.historyError(), "");
    EXPECT_TRUE(fixture.journalSince(mark).empty());
}

// The history switch is what "Ask History" on the Activity page needs: once on, the model keeps
// the traffic it is answered from; deleting the history leaves nothing to answer from.
TEST(SettingsPageState, TheHistorySwitchMakesAskHistoryAnswer) {
    Page page;
    QTemporaryDir settingsFolder;
    ActivityPageState activity(std::make_unique<QSettings>(settingsFolder.filePath("s.ini"), QSettings::IniFormat));
    giveServices(activity, *page.model);
    const auto ask = [&] {
        activity.setSearch("which apps sent data today");
        activity.askHistory();
        return activity.history();
    };
    const HostKey key{.appKey = "system:curl", .remote = "example.com"};
    const auto minute = [&] {
        page.model->recordMinuteHostTraffic(tolva::Date::now().addingSeconds(-60),
                                            {{key, {.bytesIn = 0, .bytesOut = 4'000'000, .flows = 1, .blocked = 0}}});
    };

    minute();
    EXPECT_FALSE(ask().value("answered").toBool());
    EXPECT_EQ(page.rowsOf("host_traffic"), "0\n");

    page.state.setFlowLogEnabled(true);
    minute();
    const auto answered = ask();
    EXPECT_TRUE(answered.value("answered").toBool());
    EXPECT_EQ(answered.value("apps").toList().size(), 1);

    page.state.deleteHistory();
    EXPECT_TRUE(ask().value("apps").toList().isEmpty());
}

}  // namespace
}  // namespace sentora
