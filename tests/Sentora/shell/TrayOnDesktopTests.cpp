#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "shell/AppModel.h"
#include "shell/SentoraApp.h"
#include "shell/TrayEntry.h"
#include "shell/WindowRouter.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

constexpr int ceilingMs = 30'000;

QImage grab(const QRect& area) {
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Presses the first button at a point of the screen, through the X server as a user would.
bool clickAt(QPoint point) {
    return QProcess::execute("xdotool",
                             {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"}) == 0;
}

// The application on a desktop with a tray: its icon shows the state, and a click on it opens
// the control centre under it and a second click hides it.
TEST(TrayOnDesktop, IconFollowsTheStateAndAClickOpensAndHidesThePanel) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is missing (scripts/setup)";
    tolva::testing::TemporaryFolder folder;
    setenv("TOLVA_GROUP_DIR", folder.path().c_str(), 1);
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, ceilingMs)) << "no tray host";

    SentoraApp app({.link = {.socketPath = folder / "absent.sock",
                             .filter = tolva::platform::PeerRequirement("/nonexistent/tolva-filter", 0)},
                    .program = "/nonexistent/tolva-filter"});
    app.launch();
    auto* tray = app.tray();
    ASSERT_NE(tray, nullptr);
    QRect icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            icon = tray->geometry();
            return icon.isValid() && !grab(icon).isNull();
        },
        ceilingMs));
    QImage before;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            before = grab(icon);
            return before.pixelColor(icon.width() / 2, icon.height() / 2).lightness() > 128;
        },
        ceilingMs))
        << "the light head is drawn in the tray";

    // A block turns the head red-pink for a moment.
    tolva::FlowEvent blocked;
    blocked.kind = tolva::FlowEvent::Kind::blocked;
    blocked.remoteIP = "203.0.113.9";
    app.model().connections().ingest(std::vector{blocked});
    EXPECT_EQ(tray->look().picture, StatusLabel::Picture::blocked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grab(icon) != before; }, ceilingMs)) << "the icon changed on screen";

    ASSERT_TRUE(clickAt(icon.center()));
    auto* panel = app.windows().window("menubar");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (panel = app.windows().window("menubar")) && panel->isExposed(); }, ceilingMs));
    EXPECT_GE(panel->y(), icon.bottom() - 1) << "the panel hangs under the icon";
    EXPECT_LE(std::abs(panel->x() - icon.x()), panel->width());
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString((folder / "panel.png").string()));

    ASSERT_TRUE(clickAt(icon.center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, ceilingMs)) << "a second click hides it";
}

}  // namespace
}  // namespace sentora
