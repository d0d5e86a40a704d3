/*
 * Runs MascotView without a window, with a manual scheduler as its clock. A view is given the
 * scheduler, then a model, then a play number that starts the entrance; afterwards clicks start
 * reactions. The tests read the resulting positions and count `posed` signals to see when frames
 * are computed. The entrance moves the body while a click's hop moves the stage, so the two are
 * read through different properties.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "mascot/MascotCoordinator.h"
#include "mascot/MascotView.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

struct ViewFixture {
    // Shared by the views a test creates, so settling a second view also moves time on for the
    // first. The fixture is declared before the views and therefore outlives them.
    ManualScheduler scheduler;

    // A view of `model` whose entrance has ended.
    std::unique_ptr<MascotView> settled(const QString& model) {
        auto view = std::make_unique<MascotView>();
        view->useScheduler(&scheduler);
        view->setModel(model);
        view->setPlay(1);
        scheduler.advance(2);
        return view;
    }
};

TEST(MascotView, TwoViewsOfOneFigureMoveApart) {
    ViewFixture f;
    auto first = f.settled("mascot");
    auto second = f.settled("mascot");
    ASSERT_TRUE(first->loaded());
    ASSERT_TRUE(second->loaded());
    first->click();  // a hop
    // A quarter of a second falls in the middle of the hop, when the figure is well off the
    // ground.
    f.scheduler.advance(0.25);
    EXPECT_GT(first->stagePosition().y(), 0.5f);
    EXPECT_EQ(second->stagePosition(), QVector3D());
    EXPECT_EQ(second->rightArmRotation(), QVector3D());
    f.scheduler.advance(1.5);
    EXPECT_NEAR(first->stagePosition().y(), 0, 1e-6);
}

TEST(MascotView, ComputesFramesOnlyWhileSomethingMoves) {
    ViewFixture f;
    auto view = f.settled("mascot");
    EXPECT_FALSE(view->animating());
    QSignalSpy frames(view.get(), &MascotView::posed);
    view->click();
    f.scheduler.advance(1.0);
    // 30 frames a second at most, over the hop and the arm wave.
    EXPECT_GE(frames.count(), 20);
    // One second at 30 frames gives 30, plus one for a frame that falls on the boundary.
    EXPECT_LE(frames.count(), 31);
    f.scheduler.advance(1.0);
    EXPECT_FALSE(view->animating());
    const int still = static_cast<int>(frames.count());
    // A minute without a single new frame shows that a resting view leaves no repeating timer
    // behind that still computes poses.
    f.scheduler.advance(60);
    EXPECT_EQ(frames.count(), still);
}

TEST(MascotView, NoFramesWhileTheWindowIsHiddenAndItCatchesUpWhenShown) {
    ViewFixture f;
    auto view = f.settled("mascot");
    view->setWindowVisible(false);
    QSignalSpy frames(view.get(), &MascotView::posed);
    view->click();
    f.scheduler.advance(0.3);
    EXPECT_FALSE(view->animating());
    EXPECT_EQ(frames.count(), 0);
    f.scheduler.advance(2);
    view->setWindowVisible(true);
    // Had the hop been paused while hidden, it would now be in the air. Instead the 2.3 s that
    // passed count, and the reaction is already over.
    f.scheduler.advance(0.1);
    EXPECT_NEAR(view->stagePosition().y(), 0, 1e-6);
    EXPECT_FALSE(view->coordinator()->reacting());
}

TEST(MascotView, AnUnknownFigureReportsFailureOnce) {
    ViewFixture f;
    MascotView view;
    QSignalSpy failures(&view, &MascotView::failed);
    view.useScheduler(&f.scheduler);
    view.setModel("no-such-figure");
    view.setPlay(1);
    f.scheduler.advance(1);
    // A new play number would normally start another entrance; for a figure that failed to load it
    // must not report the failure again.
    view.setPlay(2);
    f.scheduler.advance(1);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_FALSE(view.loaded());
}

TEST(MascotView, EntranceStartsAboveWithEyesShutAndEndsAtRest) {
    ViewFixture f;
    MascotView view;
    view.useScheduler(&f.scheduler);
    view.setModel("kill-switch");
    view.setPlay(1);
    // Runs what is due without moving the clock, so the first pose of the entrance can be read at
    // time zero.
    f.scheduler.runDue();
    EXPECT_GT(view.bodyPosition().y(), 1.0f);
    EXPECT_EQ(view.accent(), "bolt");
    const float shut = view.eyeScale().y();
    f.scheduler.advance(2);
    EXPECT_EQ(view.bodyPosition(), QVector3D());
    EXPECT_GT(view.eyeScale().y(), shut);
}

}  // namespace
}  // namespace sentora
