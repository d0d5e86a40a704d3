#include <gtest/gtest.h>

#include <QPointer>

#include "mainwindow/MainWindowState.h"
#include "setup/GuidedSetup.h"
#include "shell/Page.h"
#include "support/ModelFixture.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::QmlScene;

TEST(SidebarNavOnDesktop, KeyboardMovesThroughRowsAndSelects) {
    QmlScene scene(
        "MainWindowState { id: pages }\n"
        "SidebarNav { objectName: 'nav'; width: 248; mainState: pages }\n"
        "property int page: pages.page\n");
    ASSERT_TRUE(scene.ready());
    auto& window = scene.window();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testing::ceilingMs));

    QTest::keyClick(&window, Qt::Key_Tab);
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.property("page").toInt(), static_cast<int>(Page::connections));

    // Down crosses from the first section into the second.
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(window.property("page").toInt(), static_cast<int>(Page::suggested));

    QTest::keyClick(&window, Qt::Key_Up);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.property("page").toInt(), static_cast<int>(Page::threats));
}

TEST(ContentViewOnDesktop, NoPageViewWhileTheWindowCannotBeSeen) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QmlScene scene(
        "property bool shown: true\n"
        "ContentView { objectName: 'content'; anchors.fill: parent; model: appModel; windowVisible: root.shown }\n",
        {{"appModel", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.ready());
    auto* pages = scene.item("pages");
    ASSERT_NE(pages, nullptr);
    const auto shownPage = [&] { return pages->property("currentItem").value<QQuickItem*>(); };
    ASSERT_NE(shownPage(), nullptr);

    const QPointer<QQuickItem> first = shownPage();
    scene.window().setProperty("shown", false);
    EXPECT_EQ(pages->property("depth").toInt(), 0) << "no page view exists while the window cannot be seen";
    scene.window().setProperty("shown", true);
    ASSERT_NE(shownPage(), nullptr);
    EXPECT_NE(shownPage(), first.data()) << "the page comes back made afresh";

    // An animated switch replaces the view once its transition has run.
    auto* state = scene.item("content")->property("mainState").value<MainWindowState*>();
    ASSERT_NE(state, nullptr);
    const QPointer<QQuickItem> before = shownPage();
    state->select(static_cast<int>(Page::rules));
    QTRY_VERIFY_WITH_TIMEOUT(!pages->property("busy").toBool(), testing::ceilingMs);
    EXPECT_EQ(pages->property("depth").toInt(), 1);
    EXPECT_EQ(shownPage()->property("page").toInt(), static_cast<int>(Page::rules));
    EXPECT_TRUE(before.isNull()) << "the old page view is gone";
}

TEST(ContentViewOnDesktop, PagesTheWindowAddsLeaveTheSetupPageItsGuide) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QmlScene scene(
        "Component { id: other; Item {} }\n"
        "ContentView { anchors.fill: parent; model: appModel; startPage: 8; pageViews: ({2: other}) }\n",
        {{"appModel", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.ready());
    auto* shown = scene.item("pages")->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->findChild<GuidedSetup*>(), nullptr) << "the Setup page shows its empty state";
}

}  // namespace
}  // namespace sentora
