/*
 * Tests the set-up cards from the inside out. SetupStepLook is checked alone as a mapping from
 * state and showHow to what a card displays, then single QML pieces are loaded in a QmlScene, and
 * finally the real welcome window is opened over a fixture model. The window tests wait for
 * exposure before they touch the guide found inside it. Layout, animation and window state change
 * through the event loop, so those checks poll up to testing::ceilingMs.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "kit/KitEnvironment.h"
#include "rules/RuleStore.h"
#include "setup/GuidedSetup.h"
#include "setup/SetupStepLook.h"
#include "support/ModelFixture.h"
#include "support/ModelWindows.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::QmlScene;

TEST(SetupStepLook, TheStateDecidesTheCard) {
    const QColor done(52, 211, 153), pending(251, 191, 36), failure(255, 77, 109);
    struct Case {
        int state;
        bool showHow;
        const char* icon;
        QColor tint;
        bool waiting, offersAction, instructions, glow;
        const char* disclosure;
    };
    // The disclosure text follows showHow alone, while instructions and glow also need a card that
    // is not done. That is why the first row reads "Hide instructions" with no instructions shown.
    const Case cases[] = {
        // Done offers nothing more, even while asked to show how.
        {GuidedSetup::Done, true, "checkmark", done, false, false, false, false, "Hide instructions"},
        {GuidedSetup::ToDo, false, "eye", pending, false, true, false, false, "Show me how"},
        {GuidedSetup::ToDo, true, "eye", pending, false, true, true, true, "Hide instructions"},
        {GuidedSetup::Waiting, true, "eye", pending, true, true, true, true, "Hide instructions"},
        {GuidedSetup::Failed, false, "eye", failure, false, true, false, false, "Show me how"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << (c.showHow ? ", open" : ""));
        // A fresh look for each row keeps the state and showHow of the row before from leaking
        // into this one.
        SetupStepLook look;
        look.setSymbol("eye");
        look.setState(c.state);
        look.setShowHow(c.showHow);
        EXPECT_EQ(look.iconSymbol(), c.icon);
        EXPECT_EQ(look.tint(), c.tint);
        EXPECT_EQ(look.waiting(), c.waiting);
        EXPECT_EQ(look.offersAction(), c.offersAction);
        EXPECT_EQ(look.instructionsShown(), c.instructions);
        EXPECT_EQ(look.glow(), c.glow);
        EXPECT_EQ(look.disclosureText(), c.disclosure);
    }
}

TEST(SetupCards, ABreadcrumbWrapsAndMarksOnlyItsLastCrumb) {
    QmlScene scene(R"(
        PathCrumbs {
            objectName: "crumbs"
            width: 200
            items: [{ title: "Applications menu", symbol: "square.grid.3x3" },
                    { title: "System", symbol: "gearshape" },
                    { title: "Sentora", symbol: "shield.lefthalf.filled" }]
        })");
    ASSERT_TRUE(scene.ready());
    auto* crumbs = scene.item("crumbs");
    ASSERT_NE(crumbs, nullptr);
    // The layout settles after loading, so the height is polled. The counts below would hold for a
    // single row as well; only this wait proves the wrapping.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return crumbs->implicitHeight() > 30; }, testing::ceilingMs));  // two rows in 200 points
    int last = 0, others = 0, chevrons = 0;
    // The lambda calls itself for each child, which needs a named std::function captured by
    // reference; a lambda declared with auto could not refer to itself here.
    std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
        if (item->objectName() == "lastCrumb") ++last;
        if (item->objectName() == "crumb") ++others;
        // Only visible chevrons count: three crumbs have two gaps between them, so a chevron
        // showing after the last crumb would make it 3.
        if (item->objectName() == "crumbChevron" && item->isVisible()) ++chevrons;
        for (auto* child : item->childItems()) count(child);
    };
    count(crumbs);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(others, 2);
    EXPECT_EQ(chevrons, 2);
}

TEST(SetupCards, RingsPulseUnlessMotionIsReduced) {
    QmlScene scene(R"(
        Column {
            width: 400
            ToggleMock { width: 400; label: "Sentora Filter"; subtitle: "Network filter" }
            PasswordDialogMock {}
        })");
    ASSERT_TRUE(scene.ready());
    // The singleton belongs to the scene's engine, so setting it here reaches both mocks. Another
    // engine would have its own instance, and the rings would not react.
    auto* environment =
        scene.engine().singletonInstance<KitEnvironment*>(qmlTypeId("Sentora.Kit", 1, 0, "KitEnvironment"));
    ASSERT_NE(environment, nullptr);
    for (const char* name : {"toggleRing", "authenticateRing"}) {
        SCOPED_TRACE(name);
        auto* ring = scene.item(name);
        ASSERT_NE(ring, nullptr);
        // Needed on every pass: the ring before left motion reduced, and this one would never
        // start to grow.
        environment->setReduceMotion(false);
        // The ring must be seen away from its resting size first; otherwise a scale of 1.0 below
        // would also pass for a ring that never pulsed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ring->scale() > 1.01; }, testing::ceilingMs));
        // The checks that follow do not wait, so reducing motion has to stop the pulse and restore
        // scale and opacity within this call, not at the end of a running animation.
        environment->setReduceMotion(true);
        EXPECT_FALSE(ring->property("pulsing").toBool());
        EXPECT_DOUBLE_EQ(ring->scale(), 1.0);
        EXPECT_DOUBLE_EQ(ring->opacity(), 0.8);
    }
}

TEST(SetupCards, TheWelcomeWindowClosesWhenFinishedAndOnlyIt) {
    ModelFixture fixture;
    auto& model = fixture.make();
    ModelWindows shown(model);
    auto& windows = shown.windows;
    // A second window is open as the control: finishing must hide the welcome window and leave
    // this one visible.
    windows.open("about");
    windows.open("welcome");
    auto* welcome = windows.window("welcome");
    auto* about = windows.window("about");
    ASSERT_NE(welcome, nullptr);
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(welcome, testing::ceilingMs));

    auto* guide = welcome->findChild<GuidedSetup*>();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->showWelcome());
    auto* start = testing::findShown(welcome->contentItem(), "getStarted");
    ASSERT_NE(start, nullptr);
    QMetaObject::invokeMethod(start, "clicked");
    EXPECT_FALSE(guide->showWelcome());
    // Looked up only after getStarted was clicked, once the guide has left its welcome page.
    auto* finish = testing::findShown(welcome->contentItem(), "finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->property("text").toString(), "Finish Later");
    QMetaObject::invokeMethod(finish, "clicked");

    // Choosing to finish later still marks onboarding as done, the same as having no more need of
    // the window.
    EXPECT_TRUE(model.rules().appSettings().onboardingDone);
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_TRUE(about->isVisible());
}

// Each look at the machine wakes the program: a minimised welcome window takes none, and
// looks again as soon as it is back.
TEST(SetupCards, TheGuideLooksAtTheMachineOnlyWhileItsWindowCanBeSeen) {
    ModelFixture fixture;
    ModelWindows shown(fixture.make());
    shown.windows.open("welcome");
    auto* welcome = shown.windows.window("welcome");
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(welcome, testing::ceilingMs));
    // A QPointer turns null if the window is destroyed along with its guide. The polling below
    // then returns false instead of reading a dangling pointer, and the later null check tells a
    // closed window from a guide that merely kept watching.
    QPointer guide = welcome->findChild<GuidedSetup*>();
    ASSERT_NE(guide, nullptr);
    const auto watchingBecomes = [&](bool watching) {
        return QTest::qWaitFor([&] { return guide && guide->watching() == watching; }, testing::ceilingMs);
    };
    // Watching has to be seen on before the window is minimised, or the change to off would prove
    // nothing.
    EXPECT_TRUE(watchingBecomes(true));

    welcome->showMinimized();
    EXPECT_TRUE(watchingBecomes(false)) << "still looking while minimised";
    ASSERT_NE(guide, nullptr) << "the minimised window was closed";
    welcome->showNormal();
    EXPECT_TRUE(watchingBecomes(true)) << "no look once back";
}

}  // namespace
}  // namespace sentora
