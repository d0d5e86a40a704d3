#include <gtest/gtest.h>

#include "shell/Page.h"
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

}  // namespace
}  // namespace sentora
