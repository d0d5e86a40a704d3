/*
 * Checks how the mascot's coordinator turns view requests, clicks and elapsed time into an
 * entrance, reactions, sleep and eye movement. A recording scene stands in for both the drawn
 * figure and its eyes, and two clocks are in the test's hands: the manual scheduler ends
 * entrances, while endMoves() ends reactions. Most tests first let the entrance finish, because
 * clicks and sleep are ignored until then.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "mascot/MascotCoordinator.h"
#include "mascot/MascotScene.h"
#include "scheduling/ManualScheduler.h"

namespace sentora::mascot {
namespace {

// A scene that records what it is asked and ends each move when the test says so.
class RecordingScene : public MascotScene, public EyeTarget {
public:
    // Names that load() accepts; any other name fails.
    std::set<std::string> models{"mascot", "kill-switch"};
    // Length of the entrance, from which the times in the tests follow.
    double length = 1.2;
    std::vector<std::string> loads;
    bool isLoaded = false;
    bool playing = false;
    // Negative until the first seek, so it cannot be mistaken for a seek to the start at 0.
    double animationAt = -1;
    bool animationRunning = false;
    int seeks = 0;
    std::vector<std::function<void()>> stageMoves;  // handlers of the running moves
    std::vector<double> stageLengths;
    std::vector<reactions::Arm> waves;
    bool eyesHeld = false;
    Vec3 eyes;

    // MascotScene
    bool load(const std::string& model) override {
        loads.push_back(model);
        // A failed load also clears the flag from an earlier success, and the figure then reports
        // no eyes.
        isLoaded = models.contains(model);
        return isLoaded;
    }
    bool loaded() const override { return isLoaded; }
    double animationLength() const override { return length; }
    void seekAnimation(double seconds, bool running) override {
        animationAt = seconds;
        animationRunning = running;
        ++seeks;
    }
    void setPlaying(bool on) override { playing = on; }
    void runOnStage(Action action, std::function<void()> done) override {
        // In hundredths, which every move's length is a whole number of.
        stageLengths.push_back(std::round(mascot::length(action) * 100) / 100);
        // The handler is kept, not called, so a reaction lasts until the test calls endMoves().
        stageMoves.push_back(std::move(done));
    }
    bool runOnArm(reactions::Arm arm, Action) override {
        // Arm moves report no end here, so only the stage move decides when a reaction is over.
        waves.push_back(arm);
        return true;
    }
    // EyeTarget
    bool hasEyes() const override { return isLoaded; }
    void holdEyeAnimation(bool hold) override { eyesHeld = hold; }
    void moveEyes(Vec3 offset, double) override { eyes = offset; }
    bool canSee() const override { return true; }
    std::optional<Point> pointer() const override { return Point{1500, 500}; }
    Point centre() const override { return {1000, 500}; }

    void endMoves() {
        // The handlers are taken out of the list before they run, because one of them may start
        // another move and so append to it. Such a move then waits for the next call.
        auto moves = std::move(stageMoves);
        stageMoves.clear();
        for (auto& done : moves) done();
    }
};

struct CoordinatorFixture {
    ManualScheduler scheduler;
    RecordingScene scene;
    // The scene is passed twice, once as the figure and once as the eye target. It and the
    // scheduler are declared first, so they outlive the coordinator.
    MascotCoordinator coordinator{scene, scene, scheduler};
    int failures = 0;

    void update(ViewRequest request) {
        coordinator.update(request, [this] { ++failures; });
    }
    // Shows "mascot" and lets its entrance end.
    void settle(ViewRequest request = {.model = "mascot", .play = 1}) {
        update(request);
        // Goes slightly past the end of the entrance, so the figure is at rest and open to clicks.
        scheduler.advance(scene.length + 0.01);
    }
};

TEST(MascotCoordinator, FirstUpdateLoadsAndPlaysTheEntranceThenTheEyesFollow) {
    CoordinatorFixture f;
    f.update({.model = "mascot", .play = 1});
    EXPECT_EQ(f.scene.loads, std::vector<std::string>{"mascot"});
    EXPECT_TRUE(f.coordinator.entrancePlaying());
    EXPECT_TRUE(f.scene.playing);
    EXPECT_EQ(f.scene.animationAt, 0);
    EXPECT_FALSE(f.coordinator.eyes().following());
    f.scheduler.advance(1.2);
    EXPECT_FALSE(f.coordinator.entrancePlaying());
    EXPECT_FALSE(f.scene.playing);
    // The figure is parked 0.02 before the end of its 1.2 entrance and held there, with the
    // animation not running.
    EXPECT_NEAR(f.scene.animationAt, 1.18, 1e-9);
    EXPECT_FALSE(f.scene.animationRunning);
    EXPECT_TRUE(f.coordinator.eyes().following());
    EXPECT_TRUE(f.scene.eyesHeld);
    EXPECT_NEAR(f.scene.eyes.x, 0.045, 1e-9);  // the pointer stands 500 points to the right
}

TEST(MascotCoordinator, SameRequestChangesNothingAndANewPlayReplaysAndCancelsTheLastEntrance) {
    CoordinatorFixture f;
    f.update({.model = "mascot", .play = 1});
    f.scheduler.advance(1.0);
    f.update({.model = "mascot", .play = 1});
    // Still the one seek from the first update: an equal request must not restart a running
    // entrance.
    EXPECT_EQ(f.scene.seeks, 1);
    // Only the play number differs, which rewinds to 0 without loading the model again.
    f.update({.model = "mascot", .play = 2});
    EXPECT_EQ(f.scene.seeks, 2);
    EXPECT_EQ(f.scene.animationAt, 0);
    EXPECT_EQ(f.scene.loads.size(), 1u);
    // The first entrance would have ended now; only the second one's end counts.
    f.scheduler.advance(0.5);
    EXPECT_TRUE(f.coordinator.entrancePlaying());
    // The replay began at 1.0, so it ends at 1.0 + 0.5 + 0.7 = 2.2.
    f.scheduler.advance(0.7);
    EXPECT_FALSE(f.coordinator.entrancePlaying());
}

TEST(MascotCoordinator, StillEntranceJumpsNearTheEndAndStopsDrawingWithoutEyes) {
    CoordinatorFixture f;
    f.update({.model = "mascot", .play = 1, .still = true});
    // A still entrance goes straight to 0.05 before the end. Drawing stays on for a moment after
    // the jump and has stopped by 0.1 later.
    EXPECT_NEAR(f.scene.animationAt, 1.15, 1e-9);
    EXPECT_TRUE(f.scene.playing);
    EXPECT_FALSE(f.coordinator.entrancePlaying());
    f.scheduler.advance(0.1);
    EXPECT_FALSE(f.scene.playing);
    EXPECT_FALSE(f.coordinator.eyes().following());
}

TEST(MascotCoordinator, ACuePresentAtLoadIsNotPlayedButTheNextOneIs) {
    CoordinatorFixture f;
    // The cue that comes with the first load counts as already seen, so neither the load nor the
    // repeat below plays it.
    f.settle({.model = "mascot", .play = 1, .cue = Cue{CueKind::noNo, 3}});
    EXPECT_TRUE(f.scene.stageLengths.empty());
    f.update({.model = "mascot", .play = 1, .cue = Cue{CueKind::noNo, 3}});
    EXPECT_TRUE(f.scene.stageLengths.empty());
    f.update({.model = "mascot", .play = 1, .cue = Cue{CueKind::alarm, 4}});
    EXPECT_EQ(f.scene.stageLengths.size(), 1u);
    EXPECT_EQ(f.scene.stageLengths.back(), 1.29);
    EXPECT_TRUE(f.coordinator.reacting());
    // An alarm does not move the click cycle, so no arm waves from it.
    EXPECT_TRUE(f.scene.waves.empty());
}

TEST(MascotCoordinator, NothingReactsDuringTheEntranceOrAnotherReaction) {
    CoordinatorFixture f;
    f.update({.model = "mascot", .play = 1});
    // Dropped, not queued: no move may appear once the entrance is over.
    f.coordinator.click();
    f.update({.model = "mascot", .play = 1, .asleep = true});
    EXPECT_TRUE(f.scene.stageLengths.empty());
    EXPECT_FALSE(f.coordinator.asleep());
    f.scheduler.advance(1.2);
    f.coordinator.click();
    f.coordinator.click();
    EXPECT_EQ(f.scene.stageLengths.size(), 1u);
    // The first click moved the cycle from 0 to 1. The second came while that reaction was still
    // running and must not advance it.
    EXPECT_EQ(f.coordinator.nextReaction(), 1);
    f.scene.endMoves();
    EXPECT_FALSE(f.coordinator.reacting());
    EXPECT_FALSE(f.scene.playing);
    // Sleep asked during the entrance takes effect at a later update.
    f.update({.model = "mascot", .play = 1, .asleep = true});
    EXPECT_TRUE(f.coordinator.asleep());
}

TEST(MascotCoordinator, ClicksCycleThroughSixReactionsAndOddOnesWave) {
    CoordinatorFixture f;
    f.settle();
    std::vector<std::size_t> waves;
    // Seven clicks for six reactions, so the last one shows the wrap: it has the first one's
    // length, 0.75, and waves again.
    for (int click = 1; click <= 7; ++click) {
        f.coordinator.click();
        // The running total of arm moves, which grows by two on a waving click and stays level on
        // the others.
        waves.push_back(f.scene.waves.size());
        f.scene.endMoves();
    }
    // Clicks 1, 3, 5 and 7 wave both arms, right first.
    EXPECT_EQ(waves, (std::vector<std::size_t>{2, 2, 4, 4, 6, 6, 8}));
    EXPECT_EQ(f.scene.waves[0], reactions::Arm::right);
    EXPECT_EQ(f.scene.stageLengths, (std::vector<double>{0.75, 0.8, 0.54, 0.66, 0.65, 0.6, 0.75}));
}

TEST(MascotCoordinator, AClickWhileAsleepOnlyWakes) {
    CoordinatorFixture f;
    f.settle();
    f.update({.model = "mascot", .play = 1, .asleep = true});
    ASSERT_TRUE(f.coordinator.asleep());
    EXPECT_FALSE(f.coordinator.eyes().following());
    f.scene.endMoves();
    f.coordinator.click();
    EXPECT_FALSE(f.coordinator.asleep());
    // The click that wakes the figure is used up by the waking, so the cycle stays at 0 and the
    // next click plays the first reaction.
    EXPECT_EQ(f.coordinator.nextReaction(), 0);
    EXPECT_EQ(f.scene.stageLengths.back(), 0.5);  // the wake-up
    f.scene.endMoves();
    EXPECT_TRUE(f.coordinator.eyes().following());
    f.coordinator.click();
    EXPECT_EQ(f.coordinator.nextReaction(), 1);
}

TEST(MascotCoordinator, ACueWakesASleepingFigureAndPlays) {
    CoordinatorFixture f;
    f.settle();
    f.update({.model = "mascot", .play = 1, .asleep = true});
    f.scene.endMoves();
    // The request still asks for sleep, but the new cue wins within the same update. The last move
    // is the cue's own, of length 0.6, and not the 0.5 of a plain wake-up.
    f.update({.model = "mascot", .play = 1, .cue = Cue{CueKind::noNo, 1}, .asleep = true});
    EXPECT_FALSE(f.coordinator.asleep());
    EXPECT_TRUE(f.coordinator.reacting());
    EXPECT_EQ(f.scene.stageLengths.back(), 0.6);
}

TEST(MascotCoordinator, AMissingFigureFailsOnceAndIsNotLoadedAgain) {
    CoordinatorFixture f;
    f.update({.model = "nowhere", .play = 1});
    // A higher play number does not retry a model that failed: one failure and one load for both
    // updates.
    f.update({.model = "nowhere", .play = 2});
    EXPECT_EQ(f.failures, 1);
    EXPECT_EQ(f.scene.loads.size(), 1u);
    f.coordinator.click();
    EXPECT_TRUE(f.scene.stageLengths.empty());
}

TEST(MascotCoordinator, ChangingTheModelLoadsItAndPlaysItsEntrance) {
    CoordinatorFixture f;
    f.settle();
    // The play number stays at 1, so the change of model alone starts the entrance. The cue
    // arriving with it is treated like one present at the first load and is not played.
    f.update({.model = "kill-switch", .play = 1, .cue = Cue{CueKind::alarm, 9}});
    EXPECT_EQ(f.scene.loads.back(), "kill-switch");
    EXPECT_TRUE(f.coordinator.entrancePlaying());
    EXPECT_TRUE(f.scene.stageLengths.empty());
}

TEST(MascotCoordinator, DismantlingStopsTheEntranceAndTheEyes) {
    CoordinatorFixture f;
    f.update({.model = "mascot", .play = 1});
    f.coordinator.dismantle();
    EXPECT_FALSE(f.scene.playing);
    // Runs well past the 1.2 at which the entrance would have ended, to show that its end no
    // longer switches the eyes on.
    f.scheduler.advance(2);
    EXPECT_FALSE(f.coordinator.eyes().following());
}

}  // namespace
}  // namespace sentora::mascot
