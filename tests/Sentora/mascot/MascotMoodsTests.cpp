/*
 * Checks how blocked-connection counts, surge countries, the clock and the traffic rate become
 * cues and sleep. The first half drives MascotMoods directly under a manual clock; the second half
 * sends blocks through the application's connection store and reads what MascotStageState passes
 * on. Counts and country sets are handed over as a previous and a current value, so a test
 * continues from the value it last reported. A cue carries an id that rises with each new cue,
 * which lets a test tell a repeated cue from one that is still standing.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <optional>

#include "../connections/StoreFixture.h"
#include "mascot/MascotModels.h"
#include "mascot/MascotMoods.h"
#include "mascot/MascotStageState.h"
#include "scheduling/ManualScheduler.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"

namespace sentora::mascot {
namespace {

// 2023-11-14 23:00:00 UTC.
constexpr tolva::Date elevenAtNight{1'700'002'800.0};

// Holds the inputs that MascotMoods reads besides its method calls. A test can set `rate` or
// `surging` after construction, because the lambdas read the fields at the moment they are called.
struct MoodsFixture {
    // The default start falls in the night hours, so with the initial rate of 0 and no surge the
    // figure is asleep as soon as the watch starts.
    explicit MoodsFixture(tolva::Date start = elevenAtNight) : scheduler(start) {}

    ManualScheduler scheduler;
    double rate = 0;
    bool surging = false;
    // Declared after the fields it uses, since members are built in order and destroyed in
    // reverse. The lambdas capture `this`, so the fixture has to stay where it was built.
    MascotMoods moods{scheduler,
                      *tolva::Calendar::inTimeZone("UTC"),
                      {.liveRate = [this] { return rate; }, .surging = [this] { return surging; }}};

    std::optional<Cue> cue() const { return moods.cue(); }
};

// Each of the two flags is enough on its own to rule a figure out, and a known-looking name such
// as MascotThreats still yields none when it has no figure.
TEST(MascotModelChoice, FigureOnlyForKnownPicturesOutsideStillPicturesAndFailures) {
    const std::set<std::string, std::less<>> none;
    EXPECT_EQ(chooseModel("MascotAllGood", false, false, none), "all-under-control");
    EXPECT_EQ(chooseModel("AgentUnknown", false, false, none), "agent-unknown");
    EXPECT_EQ(chooseModel("MascotThreats", false, false, none), std::nullopt);
    EXPECT_EQ(chooseModel("MascotAllGood", true, false, none), std::nullopt);
    EXPECT_EQ(chooseModel("MascotAllGood", false, true, none), std::nullopt);
    // The set of failures holds figure names, not picture names: MascotAllGood is refused because
    // the figure it maps to is listed.
    EXPECT_EQ(chooseModel("MascotAllGood", false, false, {"all-under-control"}), std::nullopt);
    // The table's size is pinned, so adding or removing a figure means changing this number too.
    EXPECT_EQ(modelRows().size(), 27u);
}

TEST(MascotMoods, FifthBlockWithinTenSecondsShakesTheHead) {
    MoodsFixture f;
    f.moods.blockedChanged(0, 4);
    EXPECT_FALSE(f.cue());
    f.scheduler.advance(9.9);
    f.moods.blockedChanged(4, 5);
    EXPECT_EQ(f.cue(), (Cue{CueKind::noNo, 1}));
}

// The limit is exclusive. At exactly 10 s the first four blocks have dropped out and only the
// fifth is left, whereas at 9.9 s they still counted.
TEST(MascotMoods, BlocksOlderThanTenSecondsNoLongerCount) {
    MoodsFixture f;
    f.moods.blockedChanged(0, 4);
    f.scheduler.advance(10);
    f.moods.blockedChanged(4, 5);
    EXPECT_FALSE(f.cue());
}

// Twelve blocks hold two full fives, yet one jump gives one cue, so the id is 1 and not 2.
TEST(MascotMoods, ABurstCountsAtMostFiveAndShakesAtOnce) {
    MoodsFixture f;
    f.moods.blockedChanged(0, 12);
    EXPECT_EQ(f.cue(), (Cue{CueKind::noNo, 1}));
}

TEST(MascotMoods, NoSecondShakeWithinTwentySeconds) {
    MoodsFixture f;
    f.moods.blockedChanged(0, 5);
    f.scheduler.advance(5);
    f.moods.blockedChanged(5, 10);
    f.scheduler.advance(15);  // 20 s after the shake: not yet more than 20
    f.moods.blockedChanged(10, 15);
    EXPECT_EQ(f.cue(), (Cue{CueKind::noNo, 1}));
    f.scheduler.advance(0.5);
    // One more block is enough here. The five reported at 20 s gave no shake but stayed in the
    // window, so at 20.5 s there are six, and the pause since the first shake has passed.
    f.moods.blockedChanged(15, 16);
    EXPECT_EQ(f.cue(), (Cue{CueKind::noNo, 2}));
}

// Four blocks leave the window one short of a shake, so if the repeated total or the drop to zero
// counted as even one block, a cue would appear.
TEST(MascotMoods, ACountThatDoesNotGrowGivesNothing) {
    MoodsFixture f;
    f.moods.blockedChanged(0, 4);
    f.moods.blockedChanged(4, 4);
    f.moods.blockedChanged(4, 0);
    EXPECT_FALSE(f.cue());
}

TEST(MascotMoods, OnlyANewSurgeCountryAlarmsAndWakes) {
    MoodsFixture f;
    f.moods.startWatch();
    ASSERT_TRUE(f.moods.asleep());
    // `surging` stays false in the fixture, so it is this call itself that wakes the figure, not a
    // fresh look at the surge state.
    f.moods.surgesChanged({}, {"NL"});
    EXPECT_EQ(f.cue(), (Cue{CueKind::alarm, 1}));
    EXPECT_FALSE(f.moods.asleep());
    // A country that leaves the set is no news, whether the set becomes empty or merely shrinks.
    f.moods.surgesChanged({"NL"}, {});
    f.moods.surgesChanged({"NL", "US"}, {"US"});
    EXPECT_EQ(f.cue(), (Cue{CueKind::alarm, 1}));
    // NL alarmed before, but it is missing from the previous set given here, so it counts as new
    // again.
    f.moods.surgesChanged({"US"}, {"US", "NL"});
    EXPECT_EQ(f.cue(), (Cue{CueKind::alarm, 2}));
    // Both kinds of cue draw on one sequence of ids: after alarms 1 and 2 the shake is number 3.
    f.moods.blockedChanged(0, 5);
    EXPECT_EQ(f.cue(), (Cue{CueKind::noNo, 3}));
}

// The night includes 23:00 and excludes 06:00, and the rate must be strictly below 2000. Each case
// gets a new fixture, so no sleep state carries over.
TEST(MascotMoods, SleepsAtNightWhileTheNetworkIsQuiet) {
    struct Case {
        double secondsAfterEleven;
        double rate;
        bool surging;
        bool asleep;
    };
    const Case cases[] = {
        {0, 1999, false, true},                // 23:00, just under the quiet rate
        {0, 2000, false, false},               // exactly the quiet rate is busy
        {0, 0, true, false},                   // a surge keeps it awake
        {-60, 0, false, false},                // 22:59
        {6 * 3600 + 59 * 60, 0, false, true},  // 05:59
        {7 * 3600, 0, false, false},           // 06:00
    };
    for (const Case& c : cases) {
        MoodsFixture f(elevenAtNight.addingSeconds(c.secondsAfterEleven));
        f.rate = c.rate;
        f.surging = c.surging;
        // Starting the watch makes the first check at once, which is why the clock is not advanced
        // before the result is read.
        f.moods.startWatch();
        EXPECT_EQ(f.moods.asleep(), c.asleep) << c.secondsAfterEleven << " s, rate " << c.rate;
    }
}

// Starting at 22:58:30 puts the checks on the half minute, so the figure falls asleep at the first
// check after 23:00, not on the hour.
TEST(MascotMoods, TheWatchChecksEveryMinuteUntilStopped) {
    MoodsFixture f(elevenAtNight.addingSeconds(-90));
    f.moods.startWatch();
    EXPECT_FALSE(f.moods.asleep());
    f.scheduler.advance(60);  // 22:59:30
    EXPECT_FALSE(f.moods.asleep());
    f.scheduler.advance(60);  // 23:00:30
    EXPECT_TRUE(f.moods.asleep());
    // This rate would wake the figure at the next check. That it still sleeps ten minutes later
    // shows that stopping ends the checks and leaves the last state in place.
    f.rate = 5000;
    f.moods.stopWatch();
    f.scheduler.advance(600);
    EXPECT_TRUE(f.moods.asleep());
}

// The stage over the application's own connection store.
struct StageFixture {
    // The model has to be made before its services can be handed over. Picture and visibility are
    // set last, so each test begins with the figure chosen and one entrance counted.
    StageFixture() {
        fixture.make();
        giveServices(state, *fixture.model);
        state.setPicture(QStringLiteral("MascotAllGood"));
        state.setOnScreen(true);
    }
    // Feeds the store and not the moods, so a cue shows that the whole path from an ingested event
    // to the stage works.
    void block(int count) {
        std::vector<tolva::FlowEvent> batch;
        for (int i = 0; i < count; ++i) batch.push_back(flowEvent({.kind = tolva::FlowEvent::Kind::blocked}));
        fixture.model->connections().ingest(batch);
    }

    // Declared before `state`, so the state is destroyed first, while the fixture it was given
    // services from still exists.
    ModelFixture fixture;
    MascotStageState state;
};

TEST(MascotStage, BlocksInTheStoreReachTheFigureAsACue) {
    StageFixture f;
    QSignalSpy moods(&f.state, &MascotStageState::moodChanged);
    f.block(5);
    EXPECT_EQ(f.state.cueKind(), "noNo");
    EXPECT_EQ(f.state.cueId(), 1);
    EXPECT_GE(moods.count(), 1);
}

// Blocks are still judged while motion is reduced. The stage reports an empty kind and id -1
// meanwhile, and the cue with id 1 appears once the setting is turned off, with no further block.
TEST(MascotStage, ReduceMotionComputesButPassesNothingOn) {
    StageFixture f;
    QSignalSpy moods(&f.state, &MascotStageState::moodChanged);
    f.state.setReduceMotion(true);
    EXPECT_EQ(moods.count(), 1);
    f.block(5);
    EXPECT_EQ(f.state.cueKind(), "");
    EXPECT_EQ(f.state.cueId(), -1);
    f.state.setReduceMotion(false);
    EXPECT_EQ(f.state.cueId(), 1);
}

TEST(MascotStage, FlatPictureTakesNoCuesAndCountsNoEntrances) {
    StageFixture f;
    QSignalSpy models(&f.state, &MascotStageState::model3DChanged);
    f.state.setPicture(QStringLiteral("MascotThreats"));
    EXPECT_EQ(f.state.model3D(), "");
    EXPECT_EQ(models.count(), 1);
    f.block(5);
    EXPECT_EQ(f.state.cueId(), -1);
    // Compared with the earlier value and not with a fixed number, because the fixture has already
    // counted an entrance for the first picture.
    const int plays = f.state.plays();
    f.state.setOnScreen(false);
    f.state.setOnScreen(true);
    EXPECT_EQ(f.state.plays(), plays);
}

TEST(MascotStage, EachAppearanceReplaysAndAFailedFigureTurnsFlatForGood) {
    StageFixture f;
    EXPECT_EQ(f.state.model3D(), "all-under-control");
    EXPECT_EQ(f.state.plays(), 1);
    f.state.setOnScreen(false);
    f.state.setOnScreen(true);
    EXPECT_EQ(f.state.plays(), 2);
    QSignalSpy models(&f.state, &MascotStageState::model3DChanged);
    f.state.modelFailed(QStringLiteral("all-under-control"));
    EXPECT_EQ(f.state.model3D(), "");
    // Turning snapshot mode on and off makes the stage choose its figure anew. The failed one
    // stays excluded, and since the name was empty throughout, the change signal has fired only
    // for the failure.
    f.state.setSnapshotMode(true);
    f.state.setSnapshotMode(false);
    EXPECT_EQ(f.state.model3D(), "");
    EXPECT_EQ(models.count(), 1);
}

}  // namespace
}  // namespace sentora::mascot
