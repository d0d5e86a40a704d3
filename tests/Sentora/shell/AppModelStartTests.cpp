/*
 * Drives the application model's start and its repeating work with fake services and a clock that
 * the tests move by hand. The services write what they are asked to do into one shared journal, so
 * the order and number of entries is the evidence. The model is built by make(), set going by
 * start(), and then runDue() carries out what start queued while advance() lets the timed loops
 * come round. Fakes that the model makes for itself can only be adjusted between make() and
 * start(); a database has to be in place before make().
 */
#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <memory>

#include "rules/RuleStore.h"
#include "support/CaseName.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/QmlScene.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

// Compares whole entries, not beginnings: "memory.open" and "memory.open downloads" are counted
// apart.
std::size_t countOf(const Journal& journal, const std::string& entry) {
    return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), entry));
}

TEST(AppModelStart, StartsEverythingOnceInOrder) {
    ModelFixture fixture;
    // Without a database the model makes no habit memory, and "memory.open" would be missing from
    // the journal below.
    fixture.services.database = tolva::testing::inMemoryDatabase();
    fixture.services.blockedPagesExist = true;
    auto& model = fixture.make();
    model.start();
    fixture.scheduler.runDue();
    // What start does at once, then the tasks it queued, in the order queued (the local network's
    // first scan among them).
    EXPECT_EQ(fixture.services.journal,
              (Journal{"activator.activate", "profiles.start", "activity.resume", "intel.start", "shields.start",
                       "blockedPages.start", "capture.start", "clipboard.start", "filter.load", "lan.scan",
                       "ai.refresh", "memory.open", "autopilot.stats", "blockedPages.refreshBrowser"}));
    // From this mark on, the second start must add nothing. The due tasks are run again as well,
    // so a task queued twice would show up too.
    const auto mark = fixture.services.journal.size();
    model.start();
    fixture.scheduler.runDue();
    EXPECT_TRUE(fixture.journalSince(mark).empty());
    EXPECT_TRUE(model.started());
}

// The main window's content asks for the start as it is made: the start waits for the window's
// first frame, and comes all the same when the window goes without one or never draws.
TEST(AppModelStart, AfterTheWindowsFirstFrameOrWithoutOne) {
    {
        SCOPED_TRACE("drawn");
        ModelFixture fixture;
        auto& model = fixture.make();
        QQuickWindow window;
        window.resize(64, 64);
        model.startAfterFirstFrame(&window);
        // Gives the event loop a turn while the window is still hidden, so a start that was merely
        // queued, and not tied to the frame, would be caught here.
        QCoreApplication::processEvents();
        EXPECT_FALSE(model.started()) << "nothing before the frame";
        window.show();
        // A real frame needs real time, hence the bounded wait. The fixture's scheduler is not
        // advanced in this block, so the time limit tested further down cannot be what starts the
        // model.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.started(); }, testing::ceilingMs));
    }
    {
        SCOPED_TRACE("gone before its frame");
        ModelFixture fixture;
        auto& model = fixture.make();
        auto window = std::make_unique<QQuickWindow>();
        model.startAfterFirstFrame(window.get());
        // No events are processed between this and the check: losing the window has to start the
        // model at once.
        window.reset();
        EXPECT_TRUE(model.started());
    }
    {
        SCOPED_TRACE("never drawn");
        ModelFixture fixture;
        auto& model = fixture.make();
        QQuickWindow window;
        model.startAfterFirstFrame(&window);
        // Stops half a second short of the limit and then covers the rest, which pins the start to
        // the last half second of the wait.
        fixture.scheduler.advance(AppModel::startWait - 0.5);
        EXPECT_FALSE(model.started());
        fixture.scheduler.advance(0.5);
        EXPECT_TRUE(model.started());
    }
}

TEST(AppModelStart, SkipsWhatItsStateSaysIsNotNeeded) {
    ModelFixture fixture;
    fixture.services.translated = true;          // the assistant's status is never refreshed
    fixture.services.blockedPagesExist = false;  // the browser state is still read
    auto& model = fixture.make();
    // The capture fake exists only once the model is made, and start() looks at this flag, so it
    // has to be set between the two.
    fixture.services.capture->started = true;  // already polling: not started twice
    model.start();
    fixture.scheduler.runDue();
    const auto& journal = fixture.services.journal;
    EXPECT_EQ(countOf(journal, "ai.refresh"), 0u);
    EXPECT_EQ(countOf(journal, "blockedPages.start"), 0u);
    EXPECT_EQ(countOf(journal, "blockedPages.refreshBrowser"), 1u);
    EXPECT_EQ(countOf(journal, "capture.start"), 0u);
    // No database: no memory to open, but the stats are read and the preferences stay empty.
    EXPECT_EQ(countOf(journal, "memory.open"), 0u);
    EXPECT_EQ(countOf(journal, "autopilot.stats"), 1u);
}

TEST(AppModelStart, LoadsTheRememberedPreferencesAndAllowsDownloadsOnlyWithTheAssistantOn) {
    ModelFixture fixture;
    fixture.services.database = tolva::testing::inMemoryDatabase();
    fixture.services.preferences = {tolva::Preference{
        .id = tolva::UUID::random(), .text = "no trackers", .summary = "", .ruleIDs = {}, .createdAt = {}}};
    auto& model = fixture.make();
    // Works on a copy: the change counts only after setAppSettings() puts it back, and the other
    // settings keep their values.
    auto settings = fixture.services.rules->appSettings();
    settings.aiEnabled = true;
    fixture.services.rules->setAppSettings(settings);
    model.start();
    fixture.scheduler.runDue();
    // With the assistant on, the entry carries the extra word. The first test leaves the settings
    // alone and gets the plain "memory.open".
    EXPECT_EQ(countOf(fixture.services.journal, "memory.open downloads"), 1u);
    EXPECT_EQ(model.preferences(), fixture.services.preferences);
}

TEST(AppModelStart, FollowsTheActiveStateAndFlushesRatesGatheredInTheBackground) {
    ModelFixture fixture;
    // Set before the model is made, so start() has to read the state as it stands and cannot rely
    // on a change being announced.
    fixture.activity.setActive(false);
    auto& model = fixture.make();
    model.start();
    auto& connections = *fixture.services.connections;
    EXPECT_FALSE(connections.publishLive());
    const auto mark = fixture.services.journal.size();
    fixture.activity.setActive(true);
    EXPECT_TRUE(connections.publishLive());
    // Compares everything journalled since the mark: becoming active flushes the rates once and
    // asks nothing else of the services.
    EXPECT_EQ(fixture.journalSince(mark), Journal{"connections.flushRates"});
    fixture.activity.setActive(false);
    fixture.activity.setActive(true);
    // Counts over the whole journal: one flush for each of the two returns to active, none for the
    // start in the background or for going inactive.
    EXPECT_EQ(countOf(fixture.services.journal, "connections.flushRates"), 2u);
}

TEST(AppModelLoops, ConnectionTickEverySecondSkippedWhileAMenuIsOpen) {
    ModelFixture fixture;
    fixture.make().start();
    auto& ticks = fixture.services.connections->ticks;
    fixture.scheduler.advance(3);
    EXPECT_EQ(ticks.size(), 3u);
    fixture.menuTracking.menuOpened();
    fixture.scheduler.advance(2);
    EXPECT_EQ(ticks.size(), 3u);  // dropped, not held
    fixture.menuTracking.menuClosed();
    EXPECT_EQ(ticks.size(), 3u);
    fixture.scheduler.advance(1);
    ASSERT_EQ(ticks.size(), 4u);
    // The ticks came at seconds 1, 2, 3 and 6, so last minus first is 5. Each tick carries the
    // time it ran at, and a gap left by a menu shows in that time.
    EXPECT_DOUBLE_EQ(ticks.back().secondsSince(ticks.front()), 5);
}

// One history of update checks, and the moments at which the loop should check again.
struct UpdateCase {
    const char* name;
    tolva::UpdateCheck::Mode mode;
    // Empty means never checked; a negative number puts the last check in the future.
    std::optional<double> lastCheckAgo;  // seconds before the model starts
    // Compared exactly and in order, so an empty list demands that no check happens at all.
    std::vector<double> checksAt;        // seconds after start, within the first 2 hours
};

class AppModelUpdateLoop : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(AppModelUpdateLoop, ChecksWhenADayHasPassedInAutomaticMode) {
    ModelFixture fixture;
    // The updater is made along with the model, so its mode and last check can only be set after
    // this, and they must be set before start().
    fixture.make();
    auto& updater = *fixture.services.updater;
    updater.updateMode = GetParam().mode;
    if (GetParam().lastCheckAgo) updater.last = fixture.scheduler.now().addingSeconds(-*GetParam().lastCheckAgo);
    fixture.model->start();
    std::vector<double> checks;
    // Moves one second at a time so that each check is noted at its own second. A single step of
    // 7200 would note them all at the end.
    for (int second = 0; second < 7200; ++second) {
        const auto before = updater.journal.size();
        fixture.scheduler.advance(1);
        for (auto index = before; index < updater.journal.size(); ++index) {
            if (updater.journal[index] == "updates.check") {
                checks.push_back(fixture.scheduler.uptime());
                // Records the check as done, since the next pass decides by this date. Left out,
                // the "neverChecked" case would check again at the pass at 3630.
                updater.last = fixture.scheduler.now();
            }
        }
    }
    EXPECT_EQ(checks, GetParam().checksAt);
}

// The passes within the two hours fall at 30 and 3630 seconds. "dueAtTheSecondPass" starts 82,800
// seconds after its last check: at 30 that makes 82,830, short of the 86,400 of a day, and at 3630
// it makes 86,430, so it checks then. "lastCheckInTheFuture" is 600 seconds ahead at the start and
// only 3,030 seconds old at the second pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppModelUpdateLoop,
    ::testing::Values(UpdateCase{"neverChecked", tolva::UpdateCheck::Mode::automatic, std::nullopt, {30}},
                      UpdateCase{"checkedAnHourAgo", tolva::UpdateCheck::Mode::automatic, 3600, {}},
                      UpdateCase{"dueAtTheSecondPass", tolva::UpdateCheck::Mode::automatic, 86'400 - 3600, {3630}},
                      UpdateCase{"lastCheckInTheFuture", tolva::UpdateCheck::Mode::automatic, -600, {}},
                      UpdateCase{"manual", tolva::UpdateCheck::Mode::manual, std::nullopt, {}}),
    caseName);

TEST(AppModelLoops, GeoCheckOnlyWithUpdatesOnAndADayAfterTheLast) {
    ModelFixture fixture;
    auto& model = fixture.make();
    auto settings = fixture.services.rules->appSettings();
    settings.geoUpdates = false;
    fixture.services.rules->setAppSettings(settings);
    model.start();
    fixture.scheduler.advance(60 + 21'600);
    EXPECT_EQ(countOf(fixture.services.journal, "geo.check"), 0u);
    EXPECT_EQ(fixture.services.geoUpdater, nullptr);  // never even looked at

    settings.geoUpdates = true;
    // The loop reads the setting afresh at each pass, so turning updates on needs no new start.
    fixture.services.rules->setAppSettings(settings);
    fixture.scheduler.advance(21'600);  // the next six-hourly pass
    EXPECT_EQ(countOf(fixture.services.journal, "geo.check"), 1u);
    // Possible only now: the updater is made on first use and was still null before the check
    // above.
    fixture.services.geoUpdater->last = fixture.scheduler.now();
    fixture.scheduler.advance(21'600 * 3);  // 18 hours: not a day yet
    EXPECT_EQ(countOf(fixture.services.journal, "geo.check"), 1u);
    // The fourth pass since the last check lands on 4 × 21,600 = 86,400 seconds, and exactly one
    // day is enough.
    fixture.scheduler.advance(21'600);
    EXPECT_EQ(countOf(fixture.services.journal, "geo.check"), 2u);
}

// The minute rows older than a week that are still minute rows (compaction folds them).
std::size_t oldMinuteRows(tolva::TolvaDatabase& database, tolva::Date now) {
    // Looks at the last thirty days and tests only the span, not the age, so it counts old rows
    // only as long as the caller stores no recent minute. The read must succeed, as its result is
    // dereferenced unchecked.
    const auto rows = *database.traffic(now.addingSeconds(-30 * 86'400), now);
    return static_cast<std::size_t>(std::count_if(
        rows.begin(), rows.end(), [](const auto& row) { return row.span == tolva::TrafficSample::minute; }));
}

TEST(AppModelLoops, StartPrunesAndCompactsAtOnceThenCompactsHourly) {
    ModelFixture fixture;
    auto database = tolva::testing::inMemoryDatabase();
    fixture.services.database = database;
    const auto now = fixture.scheduler.now();
    // One day past the week that is kept, and well inside the thirty days that oldMinuteRows()
    // looks back.
    const auto eightDaysAgo = now.addingSeconds(-8 * 86'400);
    tolva::FlowEvent old;
    old.timestamp = eightDaysAgo;
    tolva::FlowEvent recent;
    recent.timestamp = now;
    ASSERT_TRUE(database->logFlow(std::vector{old, recent}));
    const tolva::TrafficSample oldMinute{eightDaysAgo, tolva::TrafficSample::minute, "system:curl", 1, 1, 1, 0};
    ASSERT_TRUE(database->addTraffic(std::vector{oldMinute}));

    fixture.make().start();
    fixture.scheduler.runDue();
    // Of the two events logged, the old one is pruned and the recent one stays.
    EXPECT_EQ(*database->flowLogCount(), 1);
    EXPECT_EQ(oldMinuteRows(*database, now), 0u);

    // Puts the same minute back after the first compaction folded it, so the zero at the end can
    // only come from a second one, which is due at 3600 seconds and not at 3599.
    ASSERT_TRUE(database->addTraffic(std::vector{oldMinute}));
    fixture.scheduler.advance(3599);
    EXPECT_EQ(oldMinuteRows(*database, now), 1u);
    fixture.scheduler.advance(1);
    EXPECT_EQ(oldMinuteRows(*database, now), 0u);
}

TEST(AppModelLoops, RuleUsageReachesTheDatabaseInOneWriteEvery15Seconds) {
    ModelFixture fixture;
    auto database = tolva::testing::inMemoryDatabase();
    fixture.services.database = database;
    fixture.make().start();
    // A reference to the store's own pending usage: what the test adds here is what the model's
    // loop picks up and clears.
    auto& pending = fixture.services.rules->pendingUsage();
    const auto rule = tolva::UUID::random();
    pending[rule] = {.hits = 2, .lastUsed = tolva::Date{1'700'000'005.0}};
    fixture.scheduler.advance(14);
    EXPECT_TRUE(database->ruleUsage()->empty());
    fixture.scheduler.advance(1);
    // Emptied by the write, or the same two hits would be added again at the next pass.
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(database->ruleUsage()->at(rule).hits, 2);
}

TEST(AppModelLoops, WithoutADatabaseUsageIsDiscardedEvery15Seconds) {
    ModelFixture fixture;
    fixture.make().start();
    auto& pending = fixture.services.rules->pendingUsage();
    // With nowhere to write to, the usage must still be cleared, or it would pile up for as long
    // as the application runs.
    pending[tolva::UUID::random()] = {.hits = 1, .lastUsed = {}};
    fixture.scheduler.advance(15);
    EXPECT_TRUE(pending.empty());
}

}  // namespace
}  // namespace sentora
