#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>

#include "shell/TrayEntry.h"
#include "support/ModelFixture.h"
#include "support/ModelWindows.h"

namespace sentora {
namespace {

// A click on the tray item first takes the focus from the open panel, which hides, and only then
// reaches the item: that click closes the panel and opens nothing. So it goes for every panel,
// though the router makes a new one after each close; a click later opens it again.
TEST(TrayEntry, TheClickThatHidTheOpenPanelOpensNothingWhicheverPanelItWas) {
    ModelFixture fixture;
    auto& model = fixture.make();
    ModelWindows shown(model);
    TrayEntry tray(model, shown.commands, shown.windows);
    for (int round = 1; round <= 2; ++round) {
        tray.toggleControlCenter();
        const QPointer<QQuickWindow> panel = shown.windows.window("menubar");
        ASSERT_TRUE(panel && panel->isVisible()) << "round " << round << ": a click opens the panel";
        panel->close();  // the focus went to the tray
        tray.toggleControlCenter();
        auto* open = shown.windows.window("menubar");
        EXPECT_FALSE(open && open->isVisible()) << "round " << round << ": the same click opened it again";
        // The closed panel goes; the next click comes a while later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.scheduler.advance(5);
    }
}

// Under load the tray can report a later click before the closed panel's deletion has run: that
// click gets a panel of its own, which stays when the closed one goes.
TEST(TrayEntry, AClickBeforeTheClosedPanelIsDeletedOpensOneThatStays) {
    ModelFixture fixture;
    auto& model = fixture.make();
    ModelWindows shown(model);
    TrayEntry tray(model, shown.commands, shown.windows);
    tray.toggleControlCenter();
    const QPointer<QQuickWindow> closed = shown.windows.window("menubar");
    ASSERT_TRUE(closed);
    closed->close();
    fixture.scheduler.advance(5);
    tray.toggleControlCenter();
    const QPointer<QQuickWindow> reopened = shown.windows.window("menubar");
    ASSERT_TRUE(reopened && reopened->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(reopened && reopened->isVisible()) << "the panel opened by the later click went with the closed one";
}

}  // namespace
}  // namespace sentora
