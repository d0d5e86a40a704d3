/*
 * Runs the help window on a real scene, from typed keys to a click on a result. Items are found by
 * object name, and the wait for the typing pause is made by advancing the fixture's scheduler,
 * while exposure, visibility and layout are awaited in real time. The topic behind the clicked
 * card is read from the card itself and compared with the request that arrives in the model's
 * navigation.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>

#include "help/HelpCatalog.h"
#include "navigation/Navigation.h"
#include "support/ModelFixture.h"
#include "support/ModelWindows.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::findShown;

// Clicks the item's centre, converted to scene coordinates because the mouse event is sent to the
// window. A null item fails the test but returns only from this helper, so the caller goes on.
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
    // The keys below are sent to the window, which hands them to the item with active focus.
    field->forceActiveFocus();
    for (const char c : std::string_view("kill switch")) QTest::keyClick(help, c);
    // The browsing list gives way as soon as there is text, before the 0.12 s pause has passed and
    // the index is asked.
    EXPECT_FALSE(browse->isVisible());
    fixture.scheduler.advance(0.12);
    auto* results = findShown(help->contentItem(), "results");
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->isVisible(); }, testing::ceilingMs));

    // The cards once laid out, the first one's "Show me" topmost.
    std::vector<QQuickItem*> buttons;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->objectName() == "showMe" && item->isVisible()) buttons.push_back(item);
        for (auto* child : item->childItems()) collect(child);
    };
    const auto laidOut = [&] {
        // The wait calls this repeatedly, so each try starts from an empty list. Otherwise buttons
        // of earlier tries would pile up or point to items since replaced.
        buttons.clear();
        collect(results);
        std::ranges::sort(buttons, {}, [](QQuickItem* b) { return b->mapToScene(QPointF(0, 0)).y(); });
        // Two buttons whose edges do not overlap show that the cards have been given their places.
        // Before that the order by height means nothing, and a click could land on the wrong card.
        return buttons.size() >= 2 && buttons[0]->mapToScene(QPointF(0, 0)).y() + buttons[0]->height() <
                                          buttons[1]->mapToScene(QPointF(0, 0)).y();
    };
    ASSERT_TRUE(QTest::qWaitFor(laidOut, testing::ceilingMs));
    // Climbs from the button to the nearest ancestor that carries a topic. The climb ends at null
    // when there is none, which the check after it catches.
    QQuickItem* card = buttons[0];
    while (card && !card->property("topic").isValid()) card = card->parentItem();
    ASSERT_NE(card, nullptr);
    // The expected target comes from the card shown first, so the test does not depend on how the
    // index ranks the answers.
    const auto* topic = tolva::HelpCatalog::topic(card->property("topic").toMap().value("id").toString().toStdString());
    ASSERT_TRUE(topic && topic->destination.pageValue());
    click(help, buttons[0]);
    ASSERT_NE(shown.windows.window("main"), nullptr);
    ASSERT_TRUE(model.navigation().helpRequest());
    EXPECT_EQ(model.navigation().helpRequest()->page, topic->destination.pageValue()->title);
    EXPECT_EQ(model.navigation().helpRequest()->anchor, topic->destination.pageValue()->anchor.value_or(""));
    EXPECT_TRUE(help->isVisible());
}

}  // namespace
}  // namespace sentora
