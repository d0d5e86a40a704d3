#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "link/BuildVersion.h"
#include "shell/AppCommands.h"
#include "shell/VersionText.h"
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

// Windows the application can open before they are built ("Open Settings" on the Activity page's
// history card) tell the user so instead of opening blank.
TEST(AppCommands, AWindowNotBuiltYetSaysSo) {
    ModelFixture fixture;
    ModelWindows shown(fixture.make());
    for (const char* id : {"settings", "help"}) {
        shown.commands.openWindow(id);
        auto* window = shown.windows.window(id);
        ASSERT_NE(window, nullptr) << id;
        auto* notBuilt = testing::findShown(window->contentItem(), "notBuilt");
        ASSERT_NE(notBuilt, nullptr) << id << " opens blank";
        EXPECT_EQ(notBuilt->property("message").toString(), "This window is not part of this version of Sentora yet.");
        EXPECT_EQ(notBuilt->property("title").toString(), window->title());
    }
}

}  // namespace
}  // namespace sentora
