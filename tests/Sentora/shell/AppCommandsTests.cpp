#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "link/BuildVersion.h"
#include "navigation/Navigation.h"
#include "shell/AppCommands.h"
#include "shell/VersionText.h"
#include "shell/WindowPlacement.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/ModelWindows.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

TEST(VersionText, IsTheBuildsVersionWithItsNumber) {
    using namespace tolva::BuildVersion;
    ASSERT_FALSE(shortVersion.empty());
    EXPECT_EQ(versionText(), std::string(shortVersion) + " (" + std::string(buildNumber) + ")");
}

TEST(AppCommands, CheckForUpdatesIsDisabledWhileACheckRuns) {
    ModelFixture fixture;
    ModelWindows shown(fixture.make());
    auto& commands = shown.commands;
    QSignalSpy spy(&commands, SIGNAL(checkForUpdatesEnabledChanged()));
    EXPECT_TRUE(commands.checkForUpdatesEnabled());
    fixture.services.updater->setChecking(true);
    EXPECT_FALSE(commands.checkForUpdatesEnabled());
    commands.checkForUpdates();  // opens the about window, starts no second check
    EXPECT_TRUE(fixture.services.journal.empty());
    fixture.services.updater->setChecking(false);
    commands.checkForUpdates();
    EXPECT_EQ(fixture.services.journal, Journal{"updates.check"});
    EXPECT_EQ(spy.count(), 2);
}

TEST(AppCommands, WithoutATrayTheControlCenterOpensAtThePointerWholeOnItsScreen) {
    ModelFixture fixture;
    auto& model = fixture.make();
    ModelWindows shown(model);
    auto& commands = shown.commands;
    QSignalSpy trayShown(&commands, &AppCommands::trayShownChanged);
    EXPECT_FALSE(commands.trayShown()) << "the main window's menu offers the panel until a tray shows";
    commands.setTrayShown(true);
    commands.setTrayShown(true);
    EXPECT_EQ(trayShown.count(), 1);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(screen.bottomRight() - QPoint(5, 5));
    commands.openControlCenter();
    auto* panel = shown.windows.window("menubar");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, testing::ceilingMs));
    // Pushed back from the corner, its right edge on the screen's.
    EXPECT_EQ(panel->x() + panel->width() - 1, screen.right());
    EXPECT_GE(panel->y(), screen.top());
    EXPECT_LT(panel->y(), screen.bottom() - 5);
    EXPECT_TRUE(model.started()) << "its first showing starts the model";
}

// On a screen smaller than the main window's usual 1100 × 860 (the test platform's is 800 × 600)
// it opens no larger than the screen's free area allows, down to its least size.
TEST(AppCommands, TheMainWindowOpensNoLargerThanTheScreen) {
    ModelFixture fixture;
    ModelWindows shown(fixture.make());
    shown.commands.openWindow("main");
    auto* window = shown.windows.window("main");
    ASSERT_NE(window, nullptr);
    const QRect available = window->screen()->availableGeometry();
    EXPECT_LE(window->height(), std::max(window->minimumHeight(), available.height()));
    EXPECT_LE(window->width(), std::max(window->minimumWidth(), available.width()));
}

// The main window's own menu holds updates while it is open, as the tray's menu does.
TEST(AppCommands, TheMainWindowsMenuHoldsUpdatesWhileOpen) {
    ModelFixture fixture;
    auto& model = fixture.make();
    ModelWindows shown(model);
    shown.commands.openWindow("main");
    auto* window = shown.windows.window("main");
    ASSERT_NE(window, nullptr);
    auto* menu = window->findChild<QObject*>("appMenu");
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, testing::ceilingMs));
    EXPECT_TRUE(model.menuTracking().isHolding());
    int updates = 0;
    model.menuTracking().runOrHold([&] { ++updates; });
    EXPECT_EQ(updates, 0);
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.menuTracking().isHolding(); }, testing::ceilingMs));
    EXPECT_EQ(updates, 1);
}

// Every way to quit asks the application to end (the program ends its event loop on it): the
// commands', the tray panel's button and the main window's menu item.
TEST(AppCommands, EveryQuitAsksTheApplicationToEnd) {
    ModelFixture fixture;
    ModelWindows shown(fixture.make());
    QSignalSpy asked(&shown.commands, &AppCommands::quitRequested);
    const auto quits = [&](const std::function<void()>& quit) {
        asked.clear();
        quit();
        return asked.count() == 1;
    };
    EXPECT_TRUE(quits([&] { shown.commands.quit(); }));

    shown.commands.openControlCenter();
    auto* centre = shown.windows.window("menubar");
    ASSERT_NE(centre, nullptr);
    auto* panel = testing::findShown(centre->contentItem(), "controlCenterPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(quits([&] { QMetaObject::invokeMethod(panel, "quitRequested"); }));

    shown.commands.openWindow("main");
    auto* window = shown.windows.window("main");
    ASSERT_NE(window, nullptr);
    auto* item = window->findChild<QObject*>("quitItem");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(quits([&] { QMetaObject::invokeMethod(item, "triggered"); }));
}

// Windows keep their frames inside the screen's free area: the main window's 860 lines shrink
// to fit 900 less a panel and a title bar; nothing shrinks below its least size.
TEST(WindowPlacement, AWindowAndItsFrameStayInsideTheFreeArea) {
    const QRect screen{0, 32, 1440, 868};  // a 1440 × 900 screen below a 32-line panel
    const QMargins titleBar{1, 30, 1, 1};
    struct Case {
        const char* name;
        QRect client;
        QSize minimum;
        QMargins frame;
        QRect placed;
    } cases[] = {
        {"fits", {100, 100, 760, 680}, {720, 600}, titleBar, {100, 100, 760, 680}},
        {"too tall", {0, 0, 1100, 860}, {960, 640}, titleBar, {1, 62, 1100, 837}},
        {"off the right", {900, 200, 760, 680}, {720, 600}, titleBar, {679, 200, 760, 680}},
        {"unframed", {0, 0, 1100, 860}, {960, 640}, {}, {0, 32, 1100, 860}},
        {"least size wins", {0, 0, 1100, 860}, {960, 850}, titleBar, {1, 62, 1100, 850}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowPlacement::inside(c.client, c.minimum, c.frame, screen), c.placed) << c.name;
    }
    EXPECT_EQ(WindowPlacement::inside({0, 0, 1100, 860}, {960, 640}, titleBar, {0, 0, 800, 600}),
              QRect(1, 30, 960, 640))
        << "a screen smaller than the least size";
}

// A window opened from the main window opens centred in front of it; with none, centred on the
// screen's free area.
TEST(WindowPlacement, AnOpenedWindowIsCentredOnItsOpener) {
    const QRect screen{0, 32, 1440, 868};
    EXPECT_EQ(WindowPlacement::centred({760, 680}, {0, 0, 1102, 891}, screen), QPoint(171, 105));
    EXPECT_EQ(WindowPlacement::centred({760, 680}, {}, screen), QPoint(340, 126));
}

// The Go menu opens the main window, then asks it for the page alone; a position past the last
// page does nothing.
TEST(AppCommands, GoOpensTheMainWindowAtThePage) {
    ModelFixture fixture;
    auto& model = fixture.make();
    ModelWindows shown(model);
    shown.commands.goTo(9);
    EXPECT_EQ(shown.windows.window("main"), nullptr);
    EXPECT_FALSE(model.navigation().helpRequest());
    shown.commands.goTo(5);
    ASSERT_NE(shown.windows.window("main"), nullptr);
    ASSERT_TRUE(model.navigation().helpRequest());
    EXPECT_EQ(model.navigation().helpRequest()->page, "Rules");
    EXPECT_EQ(model.navigation().helpRequest()->anchor, "");
    const auto first = model.navigation().helpRequest()->id;
    shown.commands.goTo(5);
    EXPECT_NE(model.navigation().helpRequest()->id, first);
}

}  // namespace
}  // namespace sentora
