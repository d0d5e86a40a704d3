/*
 * Drives small QML scenes with clicks and property changes and reads back what the controls did.
 * The snippets report through the scene's root, whose count and last hold how often a signal or
 * action ran and the value it carried. A recurring rule is that a control asks for a change and
 * leaves its own state as the caller set it. Scenes are checked with ready() before items are
 * looked up, and animated changes are waited for with a time limit.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QQuickItem>

#include "kit/KitResources.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::ceilingMs;
using testing::QmlScene;

TEST(KitControls, SwitchAsksForTheOtherValueAndKeepsNoneOfItsOwn) {
    for (const bool enabled : {true, false}) {
        QmlScene scene(QByteArray("KestSwitch { objectName: 'switch'; text: 'Block'; checked: false; enabled: ") +
                       (enabled ? "true" : "false") + "; onToggled: on => { root.count++; root.last = on } }");
        ASSERT_TRUE(scene.ready());
        auto* control = scene.item("switch");
        ASSERT_NE(control, nullptr);
        // The face is the row's last 32 points.
        scene.click("switch", QPointF(control->width() - 16, control->height() / 2));
        EXPECT_EQ(scene.count(), enabled ? 1 : 0);
        if (enabled) {
            EXPECT_EQ(scene.last(), QVariant(true));
        }
        // The handler records the request but does not assign checked, so the switch must still be
        // off even after a click it accepted.
        EXPECT_FALSE(scene.read("switch", "checked").toBool());
    }
}

TEST(KitControls, PillPickerOffersEachOptionByPosition) {
    // Two options share the value a, so both show as selected while the selection is a; the items
    // are told apart by position, as option0 and option2.
    QmlScene scene(
        "PillPicker { objectName: 'picker'; selection: 'a'\n"
        "options: [{ value: 'a', title: 'A' }, { value: 'b', title: 'B' }, { value: 'a', title: 'C' }]\n"
        "onPicked: value => { root.count++; root.last = value } }");
    ASSERT_TRUE(scene.ready());
    EXPECT_TRUE(scene.read("option0", "selected").toBool());
    EXPECT_FALSE(scene.read("option1", "selected").toBool());
    EXPECT_TRUE(scene.read("option2", "selected").toBool());
    scene.click("option1");
    EXPECT_EQ(scene.last(), QVariant("b"));
    // The chosen one asks again; the caller decides.
    scene.click("option2");
    EXPECT_EQ(scene.last(), QVariant("a"));
    EXPECT_EQ(scene.count(), 2);
    // The picker changes nothing by itself.
    EXPECT_EQ(scene.read("picker", "selection"), QVariant("a"));
}

TEST(KitControls, ConfirmButtonActsOnlyWhenConfirmed) {
    QmlScene scene(
        "ConfirmButton { objectName: 'forget'; text: 'Forget'; question: 'Forget all?'; confirm: 'Forget'\n"
        "onConfirmed: root.count++ }");
    ASSERT_TRUE(scene.ready());
    // The first click only puts the question; the count stays at zero until the confirming click,
    // and both answers close it.
    scene.click("forget");
    EXPECT_TRUE(scene.read("forget", "asking").toBool());
    EXPECT_EQ(scene.count(), 0);
    scene.click("cancelAction");
    EXPECT_FALSE(scene.read("forget", "asking").toBool());
    EXPECT_EQ(scene.count(), 0);

    scene.click("forget");
    scene.click("confirmAction");
    EXPECT_EQ(scene.count(), 1);
    EXPECT_FALSE(scene.read("forget", "asking").toBool());
}

TEST(KitControls, OrbTakesClicksInsideItsCircleOnlyWhenEnabled) {
    // The second orb starts at x 100, clear of the first, whose frame ends at 54.
    QmlScene scene(
        "KillSwitchOrb { objectName: 'orb'; size: 36; onActivated: root.count++ }\n"
        "KillSwitchOrb { objectName: 'off'; x: 100; size: 36; enabled: false; onActivated: root.count++ }");
    ASSERT_TRUE(scene.ready());
    // The frame is one and a half times the size: 36 * 1.5 = 54, giving a circle of radius 27
    // round (27, 27).
    EXPECT_EQ(scene.read("orb", "width").toDouble(), 54);
    scene.click("orb");
    // This point is 26 from the centre, so just inside; (2, 2) below is about 35 away, outside the
    // circle though inside the frame.
    scene.click("orb", QPointF(27, 1));
    EXPECT_EQ(scene.count(), 2);
    // The frame's corner lies outside the circle.
    scene.click("orb", QPointF(2, 2));
    scene.click("off");
    EXPECT_EQ(scene.count(), 2);
    EXPECT_FALSE(scene.read("orb", "on").toBool());
    EXPECT_DOUBLE_EQ(scene.read("off", "opacity").toDouble(), 0.45);
}

TEST(KitControls, ActionsShowOnlyWithBothTitleAndFunction) {
    struct Case {
        const char* fields;
        bool shown;
    };
    for (const auto& c : {Case{"actionTitle: 'Go'; action: () => root.count++", true}, Case{"actionTitle: 'Go'", false},
                          Case{"action: () => root.count++", false}}) {
        // Both types follow the same rule, so the three cases run against both.
        for (const char* type : {"EmptyState", "GlassCard"}) {
            QmlScene scene(QByteArray(type) + " { objectName: 'view'; width: 400; height: 300; title: 'Title'; " +
                           c.fields + " }");
            ASSERT_TRUE(scene.ready());
            EXPECT_EQ(scene.read("view", "hasButton").toBool(), c.shown) << type << " " << c.fields;
            // Without a button there is nothing to click.
            if (!c.shown) continue;
            // The std::string makes this compare characters; two const char pointers would be
            // compared by address.
            scene.click(type == std::string("EmptyState") ? "emptyStateAction" : "glassCardAction");
            EXPECT_EQ(scene.count(), 1) << type;
        }
    }
}

TEST(KitControls, ChipIsAButtonOnlyWithAnAction) {
    // The items are set apart vertically so that a click meant for one does not land on another.
    QmlScene scene(
        "Chip { objectName: 'plain'; title: 'Plain' }\n"
        "Chip { objectName: 'acting'; y: 50; title: 'Acting'; action: () => root.count++ }\n"
        "FeatureCard { y: 100; width: 300; title: 'Card'; text: 'Text'; tag: 'Soon' }");
    ASSERT_TRUE(scene.ready());
    scene.click("plain");
    scene.click("featureTag");
    EXPECT_EQ(scene.count(), 0);
    EXPECT_FALSE(scene.read("plain", "isButton").toBool());
    scene.click("acting");
    EXPECT_EQ(scene.count(), 1);
}

// A change that comes while the last one still rolls must not leave the number half-faded or
// showing the value before; without `rolls` a change is at once complete.
TEST(KitControls, ARollingNumberSettlesOnItsLatestValue) {
    for (const bool rolls : {true, false}) {
        QmlScene scene(QByteArray("RollingNumber { objectName: 'number'; text: '1,283'; rolls: ") +
                       (rolls ? "true" : "false") + " }");
        ASSERT_TRUE(scene.ready());
        auto* number = scene.item("number");
        ASSERT_NE(number, nullptr);
        number->setProperty("text", "1,284");
        // Read straight after the change: the old number must still be showing when it rolls, and
        // be gone when it does not.
        EXPECT_EQ(scene.read("rollingLeaving", "visible").toBool(), rolls);
        number->setProperty("text", "1,285");
        // Settled means the new number is at its place and fully opaque and the old one hidden;
        // checking the text alone would miss a number stuck half-way.
        auto settled = [&] {
            return scene.read("rollingShown", "y").toDouble() == 0 &&
                   scene.read("rollingShown", "opacity").toDouble() == 1 &&
                   !scene.read("rollingLeaving", "visible").toBool();
        };
        // Waiting runs the event loop the animation needs; it ends as soon as the check passes, or
        // fails at the limit.
        EXPECT_TRUE(QTest::qWaitFor(settled, ceilingMs)) << rolls;
        EXPECT_EQ(scene.read("rollingShown", "text").toString(), "1,285");
        EXPECT_FALSE(number->clip());
    }
}

// In a font whose digits differ in width ("1" is narrow in Rajdhani), a count keeps its width
// whatever its digits, and the text stays whole.
TEST(KitControls, TabularTextGivesEveryDigitTheSameWidth) {
    const auto fonts = KitResources::folder("Fonts");
    const int added =
        fonts ? QFontDatabase::addApplicationFont(QString::fromStdString((*fonts / "Rajdhani-Medium.ttf").string()))
              : -1;
    if (added < 0) GTEST_SKIP() << "the kit's fonts are not fetched (scripts/setup)";
    const auto family = QFontDatabase::applicationFontFamilies(added).value(0).toUtf8();
    QmlScene scene(
        "Column {\n"
        "  TabularText { objectName: 'ones'; text: '1,111 · 11 blocked'; font.family: family }\n"
        "  TabularText { objectName: 'eights'; text: '8,888 · 88 blocked'; font.family: family }\n"
        "  Text { objectName: 'plainOnes'; text: '1,111'; font.family: family }\n"
        "  Text { objectName: 'plainEights'; text: '8,888'; font.family: family }\n"
        "}",
        {{"family", QString::fromUtf8(family)}});
    ASSERT_TRUE(scene.ready());
    ASSERT_LT(scene.read("plainOnes", "implicitWidth").toDouble(),
              scene.read("plainEights", "implicitWidth").toDouble())
        << "the font's digits are not proportional: the test shows nothing";
    const auto ones = scene.read("ones", "implicitWidth").toDouble();
    // Two widths of zero would also be equal.
    EXPECT_GT(ones, 0);
    EXPECT_EQ(ones, scene.read("eights", "implicitWidth").toDouble());
    EXPECT_EQ(scene.read("ones", "pieces").toStringList().join(""), "1,111 · 11 blocked");
}

// A count that changes each second keeps its cells: only the digits that changed are set again.
TEST(KitControls, TabularTextKeepsItsCellsWhenTheCountChanges) {
    QmlScene scene("TabularText { objectName: 'count'; text: '1,109 · 0 blocked' }");
    ASSERT_TRUE(scene.ready());
    auto* line = scene.item("count");
    ASSERT_NE(line, nullptr);
    // Children with a text property are taken as the cells; others are passed over. The list holds
    // pointers to the items, so comparing two lists compares identity, not content.
    const auto cells = [line] {
        QList<QQuickItem*> texts;
        for (auto* child : line->childItems()) {
            if (child->property("text").isValid()) texts.push_back(child);
        }
        return texts;
    };
    const auto shown = [&cells] {
        QString text;
        for (auto* cell : cells()) text += cell->property("text").toString();
        return text;
    };
    // The old and new text have the same length and differ in two digits, 09 to 10, so no cell
    // needs replacing.
    const auto before = cells();
    line->setProperty("text", "1,110 · 0 blocked");
    EXPECT_EQ(shown(), "1,110 · 0 blocked");
    EXPECT_EQ(cells(), before);
    // This count is one digit longer, so more cells may be needed; only the joined text is checked
    // here.
    line->setProperty("text", "12,110 · 3 blocked");
    EXPECT_EQ(shown(), "12,110 · 3 blocked");
}

}  // namespace
}  // namespace sentora
