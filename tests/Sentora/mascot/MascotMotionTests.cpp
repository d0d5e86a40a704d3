/*
 * Tests the figure's movement as plain arithmetic, without a view or a scheduler. Actions run on a
 * NodeMotion, which writes into a Pose for whatever time in seconds the test passes in, so poses
 * can be read at exact moments. Rest means zero position, zero rotation and a scale of one, and
 * reactions must return there. The eye offset, the entrance and the looks are functions of their
 * arguments and are called directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mascot/EyeFollower.h"
#include "mascot/MascotFigure.h"
#include "mascot/MascotModels.h"
#include "mascot/MascotMotion.h"
#include "mascot/MascotReactions.h"

namespace sentora::mascot {
namespace {

constexpr double frame = 1.0 / 30;

// The tight tolerance allows for rounding but not for a small remainder that would add up over
// repeated reactions.
void expectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

// Plays `action` on a node at rest, frame by frame; returns the pose at its end and the largest
// distance it moved on the way.
struct Played {
    Pose end;
    double furthest = 0;
    // Stays at -1 if the action's end callback does not run, which then fails the comparison with
    // the expected length.
    double endedAt = -1;
};
Played play(const Action& action) {
    NodeMotion motion;
    Played played;
    // The callback is not told the time, so it leaves 0 as a mark, which the loop replaces with
    // the time of the frame just played. No frame has time 0, so the mark is unambiguous.
    motion.run(action, 0, [&] { played.endedAt = 0; });
    double now = 0;
    // The ten-second limit keeps an action that does not finish from hanging the test.
    while (motion.running() && now < 10) {
        now += frame;
        motion.advance(played.end, now);
        const Pose& p = played.end;
        // Mixes distance, angle and change of scale into one number, which is enough to show that
        // something moved visibly. Sideways and depth movement and the z scale are left out.
        played.furthest = std::max({played.furthest, std::abs(p.position.y), std::abs(p.euler.x), std::abs(p.euler.y),
                                    std::abs(p.euler.z), std::abs(p.scale.x - 1), std::abs(p.scale.y - 1)});
        if (played.endedAt == 0) played.endedAt = now;
    }
    return played;
}

// Clicks cycle through six reactions, so index 6 is the hop again. A delay adds to the length: the
// left arm's 0.12 s on top of 0.94 s makes 1.06 s.
TEST(MascotReactions, EveryMoveFromRestMovesAndEndsAtRest) {
    struct Case {
        const char* name;
        Action action;
        double length;
    };
    const Case cases[] = {
        {"hop", reactions::click(0), 0.75},
        {"spin", reactions::click(1), 0.8},
        {"wobble", reactions::click(2), 0.54},
        {"squash", reactions::click(3), 0.66},
        {"nod", reactions::click(4), 0.65},
        {"head shake", reactions::click(5), 0.6},
        {"seventh click: hop again", reactions::click(6), 0.75},
        {"alarm", reactions::cue(CueKind::alarm), 1.29},
        {"no-no", reactions::cue(CueKind::noNo), 0.6},
        {"right arm", reactions::armWave(reactions::Arm::right, 0), 0.94},
        {"left arm, later", reactions::armWave(reactions::Arm::left, 0.12), 1.06},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(length(c.action), c.length, 1e-9) << c.name;
        const Played played = play(c.action);
        EXPECT_GT(played.furthest, 0.05) << c.name;
        // The end is noticed on the first frame at or after it. A hop of 0.75 s lasts 22.5 frames,
        // so it is seen at frame 23, about 0.767 s, hence one frame of tolerance.
        EXPECT_NEAR(played.endedAt, c.length, frame) << c.name;
        expectNear(played.end.position, {}, c.name);
        // A spin ends one full turn round, which is where it began.
        const double turns = std::round(played.end.euler.y / (2 * M_PI));
        expectNear(played.end.euler - Vec3{0, turns * 2 * M_PI, 0}, {}, c.name);
        expectNear(played.end.scale, {1, 1, 1}, c.name);
    }
}

TEST(MascotReactions, SquashPassesThroughItsTwoShapes) {
    NodeMotion motion;
    Pose pose;
    motion.run(reactions::click(3), 0);
    motion.advance(pose, 0.18);
    expectNear(pose.scale, {1.15, 0.85, 1}, "wide");
    motion.advance(pose, 0.36);
    expectNear(pose.scale, {0.9, 1.12, 1}, "tall");
}

TEST(MascotReactions, SleepPoseAndWakingOverlapAHeadShakeAndStillSettleAtRest) {
    NodeMotion motion;
    Pose pose;
    motion.run(reactions::fallAsleep(), 0);
    motion.advance(pose, 1.6);
    expectNear(pose.position, {0, -0.08, 0}, "asleep");
    expectNear(pose.euler, {0.32, 0, 0.08}, "asleep");
    // A cue wakes the figure and shakes its head at the same time.
    motion.run(reactions::wake(), 2);
    motion.run(reactions::cue(CueKind::noNo), 2);
    // Starts at the time given to both actions and runs until the node has no action left, so the
    // shorter one ends while the other may still be moving.
    for (double now = 2; motion.running(); now += frame) motion.advance(pose, now);
    expectNear(pose.position, {}, "awake");
    EXPECT_NEAR(pose.euler.y, 0, 1e-9);
}

// Vertical pointer distance moves the eyes along z, not y. The offset flattens out with distance:
// 500 points give 0.06 in z, and a billion give more than 0.1199 while remaining strictly below
// twice reachZ.
TEST(EyeFollowerOffset, HalfTheReachFiveHundredPointsAwayAndNeverBeyondIt) {
    expectNear(EyeFollower::offset(0, 0), {}, "centre");
    expectNear(EyeFollower::offset(500, 0), {0.045, 0, 0}, "500 right");
    expectNear(EyeFollower::offset(-500, 500), {-0.045, 0, 0.06}, "500 left and up");
    const Vec3 far = EyeFollower::offset(1e9, 1e9);
    EXPECT_LT(far.x, 2 * EyeFollower::reachX);
    EXPECT_LT(far.z, 2 * EyeFollower::reachZ);
    EXPECT_GT(far.z, 0.1199);
}

TEST(MascotFigureEntrance, DropsInWithEyesShutAndEndsInItsRestingPose) {
    const figure::Frame start = figure::entrance(0);
    EXPECT_GT(start.body.position.y, 1.0);
    EXPECT_LT(start.eyesOpen, 0.5);
    // Compared exactly, without a tolerance: from its last moment on, the entrance must equal a
    // default frame.
    EXPECT_EQ(figure::entrance(figure::entranceLength), figure::Frame{});
    EXPECT_EQ(figure::entrance(figure::entranceLength + 5), figure::Frame{});
    // Landing squashes it.
    EXPECT_LT(figure::entrance(0.45).body.scale.y, 0.9);
}

// Looks are found by figure name. MascotAllGood is a picture name, so it has none, although that
// picture does lead to a figure.
TEST(MascotFigureLooks, EveryFigureHasALookAndOthersNone) {
    for (const ModelRow& row : modelRows()) EXPECT_TRUE(figure::look(row.model)) << row.model;
    EXPECT_FALSE(figure::look("MascotAllGood"));
    EXPECT_EQ(figure::look("kill-switch")->mood, MascotGlyph::Mood::killSwitch);
}

}  // namespace
}  // namespace sentora::mascot
