#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdlib>

#include "firewall/Firewall.h"
#include "rules/RuleStore.h"
#include "shell/AppModel.h"
#include "shell/SentoraApp.h"
#include "shell/TrayEntry.h"
#include "shell/WindowRouter.h"
#include "support/AppWithoutFilter.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

constexpr int ceilingMs = 30'000;

QImage grab(const QRect& area) {
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Presses the first button at a point of the screen, through the X server as a user would; two
// clicks come 60 ms apart.
bool clickAt(QPoint point, int clicks = 1) {
    return QProcess::execute("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click",
                                         "--repeat", QString::number(clicks), "--delay", "60", "1"}) == 0;
}

// Neither set up nor installed, a launch opens the welcome window after the main window's first
// frame; shown between two clicks it would take the focus and hide the panel.
bool welcomeWindowShown(SentoraApp& app) {
    return QTest::qWaitFor(
        [&] {
            auto* welcome = app.windows().window("welcome");
            return welcome && welcome->isExposed();
        },
        ceilingMs);
}

// The application on a desktop with a tray: its icon shows the state, and a click on it opens
// the control centre under it and a second click hides it, however soon it comes.
TEST(TrayOnDesktop, IconFollowsTheStateAndAClickOpensAndHidesThePanel) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is missing (scripts/setup)";
    tolva::testing::TemporaryFolder folder;
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, ceilingMs)) << "no tray host";

    SentoraApp app(testing::appWithoutFilter(folder));
    app.launch();
    auto* tray = app.tray();
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(welcomeWindowShown(app));
    EXPECT_EQ(tray->look().mood, MascotGlyph::Mood::observing) << "no filter runs: nothing is protected";
    // The model starts after the main window's first frame: its own filter check answers first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.model().firewall().filterCheck().kind() != Check::Kind::unknown; },
                                ceilingMs));
    // The welcome window's guide reads the checks every second; closed, they stay as set here:
    // a filter that runs.
    app.windows().window("welcome")->close();
    app.model().firewall().setExtensionCheck(Check::ok());
    app.model().firewall().setFilterCheck(Check::ok());
    EXPECT_EQ(tray->look().mood, MascotGlyph::Mood::protected_);
    // The tray host docks the icon, then moves it while its panel takes its size: the place is
    // read again until the head shows there.
    QRect icon;
    QImage before;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            icon = tray->geometry();
            if (!icon.isValid() || !QGuiApplication::primaryScreen()->geometry().contains(icon)) return false;
            before = grab(icon);
            // The light head stands out of the tray's panel, which shows at the icon's corner.
            const auto head = before.pixelColor(icon.width() / 2, icon.height() / 2).lightness();
            return head > 128 && head > before.pixelColor(0, icon.height() - 1).lightness() + 16;
        },
        ceilingMs))
        << "the light head is drawn in the tray; the icon is at " << icon.x() << "," << icon.y();

    // Protection off: the head becomes an outline.
    auto settings = app.model().rules().appSettings();
    settings.firewallEnabled = false;
    app.model().rules().setAppSettings(settings);
    EXPECT_EQ(tray->look().mood, MascotGlyph::Mood::observing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grab(icon) != before; }, ceilingMs)) << "the icon changed on screen";

    ASSERT_TRUE(clickAt(icon.center()));
    auto* panel = app.windows().window("menubar");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (panel = app.windows().window("menubar")) && panel->isExposed(); }, ceilingMs));
    EXPECT_GE(panel->y(), icon.bottom() - 1) << "the panel hangs under the icon";
    EXPECT_LE(std::abs(panel->x() - icon.x()), panel->width());
    // Left beside the test, to be looked at.
    QGuiApplication::primaryScreen()->grabWindow(0).save("tray-panel-on-desktop.png");

    // Hidden, the window is deleted later: it may be gone by the time it is looked at.
    const QPointer<QQuickWindow> shown(panel);
    ASSERT_TRUE(clickAt(icon.center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, ceilingMs)) << "a second click hides it";

    // Two quick clicks: the window system reports the second as a double click alone, and it
    // closes the panel the first opened.
    QTest::qWait(1000);
    int opened = 0;
    QObject::connect(&app.windows(), &WindowRouter::windowOpened, &app.windows(),
                     [&](const QString& id) { opened += id == "menubar"; });
    ASSERT_TRUE(clickAt(icon.center(), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened > 0; }, ceilingMs)) << "the first of two quick clicks opens it";
    QTest::qWait(1000);
    panel = app.windows().window("menubar");
    EXPECT_FALSE(panel && panel->isVisible()) << "the second of two quick clicks closes it";
}

}  // namespace
}  // namespace sentora
