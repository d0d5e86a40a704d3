#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <string>
#include <vector>

#include "menubar/MenuTracking.h"

namespace sentora {
namespace {

// Opens a menu as the user would, and reports whether updates were held while it was open.
bool holdsWhileOpen(MenuTracking& tracking, QMenu& menu) {
    menu.popup(QPoint(10, 10));
    EXPECT_TRUE(menu.isVisible());
    const bool held = tracking.isHolding();
    menu.hide();
    EXPECT_FALSE(tracking.isHolding());
    return held;
}

TEST(MenuTracking, OnlyTheApplicationsOwnMenusHold) {
    MenuTracking tracking;
    tracking.install(*qApp);
    QMenu tray;
    tracking.addApplicationMenu(tray);
    QMenu* traySubmenu = tray.addMenu("Mode");
    QMenuBar bar;
    QMenu* file = bar.addMenu("File");
    QMenu context;
    QMenu* contextSubmenu = context.addMenu("Copy as");
    QMenu picker;  // a pop-up of a picker inside a window

    EXPECT_TRUE(holdsWhileOpen(tracking, tray));
    EXPECT_TRUE(holdsWhileOpen(tracking, *traySubmenu));
    EXPECT_TRUE(holdsWhileOpen(tracking, *file));
    EXPECT_FALSE(holdsWhileOpen(tracking, context));
    EXPECT_FALSE(holdsWhileOpen(tracking, *contextSubmenu));
    EXPECT_FALSE(holdsWhileOpen(tracking, picker));
}

TEST(MenuTracking, HeldWorkRunsInOrderWhenTheLastOpenMenuCloses) {
    MenuTracking tracking;
    tracking.install(*qApp);
    tracking.install(*qApp);  // a second install changes nothing
    QMenu tray;
    tracking.addApplicationMenu(tray);
    QMenu* submenu = tray.addMenu("Mode");
    std::vector<std::string> ran;

    tracking.runOrHold([&] { ran.push_back("now"); });
    EXPECT_EQ(ran, std::vector<std::string>{"now"});

    tray.popup(QPoint(10, 10));
    tracking.runOrHold([&] { ran.push_back("flush"); });
    submenu->popup(QPoint(40, 10));
    tracking.runOrHold([&] { ran.push_back("names"); });
    // Leaving the submenu leaves the menu open.
    submenu->hide();
    EXPECT_TRUE(tracking.isHolding());
    tracking.runOrHold([&] {
        ran.push_back("geo");
        // Work handed on by held work runs at once: the menu is already closed.
        tracking.runOrHold([&] { ran.push_back("follow-up"); });
    });
    EXPECT_EQ(tracking.heldCount(), 3u);
    tray.hide();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "flush", "names", "geo", "follow-up"}));
    EXPECT_EQ(tracking.heldCount(), 0u);
}

TEST(MenuTracking, WorkForAnObjectThatIsGoneDoesNothing) {
    MenuTracking tracking;
    int ran = 0;
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    tracking.menuOpened();
    tracking.runOrHold(kept.get(), [&] { ++ran; });
    tracking.runOrHold(gone.get(), [&] { ran += 10; });
    gone.reset();
    tracking.menuClosed();
    EXPECT_EQ(ran, 1);
    // Without a menu open it runs at once, for as long as its owner lives.
    tracking.runOrHold(kept.get(), [&] { ++ran; });
    EXPECT_EQ(ran, 2);
}

TEST(MenuTracking, AMenuClosingWithoutOpeningOrOpeningTwiceLosesNothing) {
    MenuTracking tracking;
    int ran = 0;
    tracking.menuClosed();
    EXPECT_FALSE(tracking.isHolding());
    tracking.menuOpened();
    tracking.runOrHold([&] { ++ran; });
    tracking.menuOpened();
    EXPECT_EQ(tracking.heldCount(), 1u);
    tracking.menuClosed();
    EXPECT_EQ(ran, 1);
}

TEST(MenuTracking, AnOpenMenuThatIsDestroyedReleasesTheHold) {
    MenuTracking tracking;
    tracking.install(*qApp);
    auto tray = std::make_unique<QMenu>();
    tracking.addApplicationMenu(*tray);
    tray->popup(QPoint(10, 10));
    ASSERT_TRUE(tracking.isHolding());
    tray.reset();
    EXPECT_FALSE(tracking.isHolding());
}

}  // namespace
}  // namespace sentora
