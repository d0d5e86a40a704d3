#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "autopilot/AgentWatch.h"
#include "connections/StoreFixture.h"
#include "help/HelpCatalog.h"
#include "helpcenter/HelpMenuItems.h"
#include "kit/PageAnchors.h"
#include "navigation/Navigation.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/ModelWindows.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

// Every anchor of the Show Me Where list leads to a control of its page that the page scrolls
// into view and that wears the glow while the help points at it.
TEST(HelpAnchorsOnDesktop, EveryAnchorIsAVisibleControlThatGlows) {
    ModelFixture fixture;
    auto& model = fixture.make();
    // An AI agent seen at work, so that the Suggestions page shows its agents' card.
    fixture.services.agentWatch->live = true;
    model.agentWatch().observe(std::vector{flowEvent({.app = "crush", .host = "api.one.example", .out = 10})});
    ModelWindows shown(model);
    int walked = 0;
    for (const auto* topic : HelpMenuItems::pageTopics()) {
        const auto& destination = *topic->destination.pageValue();
        if (!destination.anchor) continue;
        const QString anchor = QString::fromStdString(*destination.anchor);
        shown.commands.showMeWhere(QString::fromStdString(topic->id));
        auto* window = shown.windows.window("main");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, testing::ceilingMs));
        auto* pages = testing::findShown(window->contentItem(), "pages");
        ASSERT_NE(pages, nullptr);
        const auto current = [&] { return pages->property("currentItem").value<QQuickItem*>(); };
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return current() && !pages->property("busy").toBool(); }, testing::ceilingMs));
        // The page scrolls the control to the middle of its view.
        QQuickItem* control = nullptr;
        const auto inView = [&] {
            control = PageAnchors::find(current(), anchor);
            if (!control || !control->isVisible()) return false;
            const QRectF area = control->mapRectToScene(control->boundingRect());
            return area.center().y() > 0 && area.center().y() < window->height();
        };
        EXPECT_TRUE(QTest::qWaitFor(inView, testing::ceilingMs)) << topic->id << ": " << anchor.toStdString();
        fixture.scheduler.advance(0.35);
        auto* registry = HelpAnchors::of(current());
        ASSERT_NE(registry, nullptr);
        EXPECT_EQ(registry->highlight(), anchor);
        EXPECT_FALSE(registry->items(anchor).empty()) << anchor.toStdString();
        auto* glow = control ? testing::findShown(control, "hereBadge") : nullptr;
        EXPECT_NE(glow, nullptr) << anchor.toStdString() << " wears no badge";
        fixture.scheduler.advance(4);
        EXPECT_EQ(registry->highlight(), "");
        ++walked;
    }
    EXPECT_GT(walked, 0);
}

}  // namespace
}  // namespace sentora
