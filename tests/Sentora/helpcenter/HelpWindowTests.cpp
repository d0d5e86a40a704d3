#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "navigation/Navigation.h"
#include "support/ModelFixture.h"
#include "support/ModelWindows.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::findShown;

void click(QQuickWindow* window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The help window as the Help menu opens it: a question typed into its field is answered by the
// help index once typing pauses, and the first answer's "Show me" opens the main window at the
// topic's control while the help window stays.
TEST(HelpWindow, AQuestionIsAnsweredAndShowMeTakesTheUserThere) {
    ModelFixture fixture;
    auto& model = fixture.make();
    ModelWindows shown(model);
    shown.commands.openWindow("help");
    auto* help = shown.windows.window("help");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help, testing::ceilingMs));
    auto* browse = findShown(help->contentItem(), "browse");
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->isVisible());

    auto* field = findShown(help->contentItem(), "searchField");
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    for (const char c : std::string_view("kill switch")) QTest::keyClick(help, c);
    EXPECT_FALSE(browse->isVisible());
    fixture.scheduler.advance(0.12);
    auto* results = findShown(help->contentItem(), "results");
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->isVisible(); }, testing::ceilingMs));

    auto* showMe = findShown(results, "showMe");
    ASSERT_TRUE(QTest::qWaitFor([&] { return (showMe = findShown(results, "showMe")) && showMe->isVisible(); },
                                testing::ceilingMs));
    click(help, showMe);
    ASSERT_NE(shown.windows.window("main"), nullptr);
    ASSERT_TRUE(model.navigation().helpRequest());
    EXPECT_EQ(model.navigation().helpRequest()->anchor, "protection.killSwitch");
    EXPECT_TRUE(help->isVisible());
}

}  // namespace
}  // namespace sentora
