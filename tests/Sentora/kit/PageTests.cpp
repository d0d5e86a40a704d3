/*
 * Tests how a page scrolls to a named control, how an item learns whether its window can be seen,
 * and how the still-picture setting is inherited. The scroll arithmetic is checked first with
 * plain numbers and then in a QML scene, where setting the page's anchor moves its content. The
 * other tests change a live window or a property and check that the reader follows. Where the
 * answer may come through the event loop, they wait up to ceilingMs.
 */
#include <gtest/gtest.h>

#include <QExposeEvent>
#include <QQuickWindow>
#include <QTest>

#include "kit/PageAnchors.h"
#include "kit/WindowVisibility.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::ceilingMs;
using testing::QmlScene;

TEST(PageAnchors, CentresTheSpanWithinTheContent) {
    struct Case {
        double start, extent, viewport, content, offset;
    };
    // The offset puts the span's middle at the viewport's middle: 500 + 20 - 200 = 320. It is then
    // held within the content: 20 + 20 - 200 is below zero and gives 0, and 1980 + 10 - 200 = 1790
    // is cut to 2000 - 400 = 1600. Content shorter than the viewport stays at 0.
    for (const auto& c : {Case{500, 40, 400, 2000, 320}, Case{20, 40, 400, 2000, 0}, Case{1980, 20, 400, 2000, 1600},
                          Case{100, 40, 400, 300, 0}}) {
        EXPECT_DOUBLE_EQ(PageAnchors::centredOffset(c.start, c.extent, c.viewport, c.content), c.offset) << c.start;
    }
}

TEST(PageAnchors, APageScrollsToTheNamedControlAndIgnoresNamesItLacks) {
    QmlScene scene(
        "PageScroll { objectName: 'page'; anchors.fill: parent\n"
        "  Column { width: parent.width\n"
        "    Rectangle { width: 100; height: 1000; color: 'transparent' }\n"
        "    Rectangle { objectName: 'target'; HelpAnchor.name: 'killSwitch'; width: 100; height: 40 }\n"
        "    Rectangle { width: 100; height: 1000; color: 'transparent' } } }");
    ASSERT_TRUE(scene.ready());
    auto* page = scene.item("page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageAnchors::find(page, "killSwitch"), scene.item("target"));
    EXPECT_EQ(PageAnchors::find(page, ""), nullptr);
    PageAnchors anchors;
    // The target starts 1000 down, its middle is 20 further, and half of the 360 high viewport is
    // taken off, which gives 840.
    EXPECT_DOUBLE_EQ(anchors.scrollTarget(page, "killSwitch"), 1000 + 20 - 360 / 2.0);
    // Offsets are never below zero, so -1 can stand for a name that was not found.
    EXPECT_EQ(anchors.scrollTarget(page, "nowhere"), -1);

    // A name the page lacks scrolls nowhere; the next one still scrolls.
    page->setProperty("anchor", "nowhere");
    page->setProperty("anchor", "killSwitch");
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->property("contentY").toDouble() == 840; }, ceilingMs));
}

TEST(WindowVisibilityReader, ShownExposedAndNotMinimisedIsVisible) {
    QQuickWindow window;
    WindowVisibilityReader reader;
    EXPECT_FALSE(reader.windowVisible());
    int changes = 0;
    QObject::connect(&reader, &WindowVisibilityReader::windowVisibleChanged, [&] { ++changes; });
    // This sets only the visual parent, not the owner: the reader is still a local object and is
    // destroyed before the window declared above it.
    reader.setParentItem(window.contentItem());
    EXPECT_FALSE(reader.windowVisible());
    EXPECT_EQ(changes, 0);  // hidden then, hidden now: no change

    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, ceilingMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.windowVisible(); }, ceilingMs));
    // The signal must come once for each change of the answer, not once for each window event.
    EXPECT_EQ(changes, 1);
    QExposeEvent again(QRegion(0, 0, 200, 100));  // more exposes with the same answer change nothing
    QCoreApplication::sendEvent(&window, &again);
    EXPECT_EQ(changes, 1);
    window.showMinimized();
    EXPECT_FALSE(reader.windowVisible());
    window.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.windowVisible(); }, ceilingMs));

    reader.setParentItem(nullptr);  // leaving the window
    EXPECT_FALSE(reader.windowVisible());
    reader.setParentItem(window.contentItem());
    EXPECT_TRUE(reader.windowVisible());
    window.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reader.windowVisible(); }, ceilingMs));
    EXPECT_FALSE(WindowVisibilityReader::isVisible(nullptr));
}

// An item reads the still-picture setting of its nearest ancestor that sets one, or false; an
// inner setting holds for its own subtree only, and a change above reaches the readers below.
TEST(SnapshotMode, IsInheritedAndAnInnerSettingHoldsItsOwnSubtree) {
    testing::QmlScene scene(R"(
        Item { objectName: "outside"; readonly property bool seen: SnapshotMode.value }
        Item {
            objectName: "outer"
            property bool still: true
            SnapshotMode.value: still
            Item {
                objectName: "inside"
                readonly property bool seen: SnapshotMode.value
                Item {
                    SnapshotMode.value: false
                    Item { objectName: "inner"; readonly property bool seen: SnapshotMode.value }
                }
            }
        })");
    ASSERT_TRUE(scene.ready());
    EXPECT_FALSE(scene.item("outside")->property("seen").toBool());
    EXPECT_TRUE(scene.item("inside")->property("seen").toBool());
    EXPECT_FALSE(scene.item("inner")->property("seen").toBool());
    // SnapshotMode.value is bound to this plain property, so the change passes through the binding
    // to the items below. The inner item keeps the false of its own nearer setting.
    scene.item("outer")->setProperty("still", false);
    EXPECT_FALSE(scene.item("inside")->property("seen").toBool());
    EXPECT_FALSE(scene.item("inner")->property("seen").toBool());
}

}  // namespace
}  // namespace sentora
