#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTest>
#include <atomic>

#include "navigation/Page.h"
#include "shell/AppCommands.h"
#include "shell/AppModel.h"
#include "shell/SentoraApp.h"
#include "shell/TrayEntry.h"
#include "shell/WindowRouter.h"
#include "support/AppWithoutFilter.h"
#include "support/QmlScene.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

constexpr int ceilingMs = 30'000;

// Visible windows with that title; the prompt panel drawn once out of sight after launch is not
// one the user sees.
int windowsTitled(const QString& title) {
    int count = 0;
    for (auto* window : QGuiApplication::topLevelWindows()) {
        if (window->title() == title && window->isVisible() && !window->property("drawnOutOfSight").toBool()) ++count;
    }
    return count;
}

// Launches the application and waits for its main window on screen; null when it never came.
QQuickWindow* shownMainWindow(SentoraApp& app) {
    app.launch();
    auto* main = app.windows().window("main");
    return main && QTest::qWaitForWindowExposed(main, ceilingMs) ? main : nullptr;
}

// The running application on a desktop with a tray, with every folder of its own and no filter.
TEST(ShellOnDesktop, LaunchShowsTheMainWindowAndTheTrayAndOpensAboutOnce) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    tolva::testing::TemporaryFolder folder;
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, ceilingMs)) << "no tray host";

    SentoraApp app(testing::appWithoutFilter(folder));
    // Neither set up nor installed: the main window's start-up asks for the welcome window.
    std::atomic<bool> mainDrawn = false;
    bool welcomeAfterMainFrame = false;
    QObject::connect(&app.windows(), &WindowRouter::windowOpened, [&](const QString& id) {
        if (id == "welcome") welcomeAfterMainFrame = mainDrawn;
    });
    app.launch();
    auto* main = app.windows().window("main");
    ASSERT_NE(main, nullptr);
    QObject::connect(main, &QQuickWindow::frameSwapped, [&] { mainDrawn = true; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, ceilingMs));
    EXPECT_GE(main->width(), 960);
    EXPECT_GE(main->height(), 640);
    EXPECT_EQ(main->title(), "Sentora");
    ASSERT_NE(app.tray(), nullptr);
    EXPECT_TRUE(app.tray()->isVisible());
    // The main window's content started the model, once the window was drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.model().started(); }, ceilingMs));
    // The welcome window waits for the main window's first frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.windows().window("welcome") != nullptr; }, ceilingMs));
    EXPECT_TRUE(welcomeAfterMainFrame);

    app.commands().about();
    app.commands().checkForUpdates();
    app.commands().about();
    auto* about = app.windows().window("about");
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about, ceilingMs));
    EXPECT_EQ(windowsTitled("About Sentora"), 1);
    EXPECT_EQ(windowsTitled("Sentora"), 1);
}

// A closed main window goes with what only it used (the engine lets go of its compiled types),
// and is made and drawn anew when asked for again.
TEST(ShellOnDesktop, AClosedMainWindowOpensAgainAfterTheEngineLetGoOfIt) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    tolva::testing::TemporaryFolder folder;
    SentoraApp app(testing::appWithoutFilter(folder));
    app.launch();
    QPointer<QQuickWindow> main = app.windows().window("main");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, ceilingMs));
    main->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.isNull(); }, ceilingMs)) << "a closed window stays";
    // The release queued by its going runs before anything asked for after it.
    QCoreApplication::processEvents();

    app.commands().openWindow("main");
    auto* again = app.windows().window("main");
    ASSERT_NE(again, nullptr);
    std::atomic<int> frames = 0;
    QObject::connect(again, &QQuickWindow::frameSwapped, [&] { ++frames; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, ceilingMs)) << "no frame after reopening";
    EXPECT_EQ(again->title(), "Sentora");
    EXPECT_EQ(windowsTitled("Sentora"), 1);
}

// The main window makes each page's view only when the page is shown: every page, reached in
// turn, shows the view of its own type, with all it is given set before its bindings ran.
TEST(ShellOnDesktop, EveryPageOfTheMainWindowIsMadeWhenShownWithoutAnError) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    tolva::testing::TemporaryFolder folder;
    SentoraApp app(testing::appWithoutFilter(folder));
    auto* main = shownMainWindow(app);
    ASSERT_NE(main, nullptr);
    QStringList errors;
    QObject::connect(qmlEngine(main), &QQmlEngine::warnings, main, [&](const QList<QQmlError>& warnings) {
        for (const auto& warning : warnings) errors << warning.toString();
    });
    auto* pages = main->findChild<QObject*>("pages");
    ASSERT_NE(pages, nullptr);
    const auto shown = [&] { return pages->property("currentItem").value<QQuickItem*>(); };

    const std::pair<Page, const char*> expected[] = {
        {Page::globe, "WorldMapPage"},
        {Page::connections, "ActivityPage"},
        {Page::threats, "ThreatsPage"},
        {Page::suggested, "SuggestionsPage"},
        {Page::rules, "RulesPage"},
        {Page::firewall, "FirewallView"},
        {Page::parental, "ParentalControlsView"},
        {Page::setup, "GuidedSetupView"},
        {Page::home, "HomePage"},
    };
    for (const auto& [page, type] : expected) {
        SCOPED_TRACE(type);
        app.commands().goTo(static_cast<int>(page));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return testing::isOfQmlType(shown(), type) && !pages->property("busy").toBool(); }, ceilingMs))
            << "shown: " << (shown() ? shown()->metaObject()->className() : "nothing");
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Applications made and ended in turn in one process: each takes every window it made with it,
// also one closed just before (its deletion deferred), so no animation of a window outlives the
// engine that drew it and the next application runs on.
TEST(ShellOnDesktop, ApplicationsInTurnLeaveNoWindowBehind) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    const auto windowsBefore = QGuiApplication::topLevelWindows();
    const auto leftBehind = [&] {
        int count = 0;
        for (auto* window : QGuiApplication::topLevelWindows()) count += !windowsBefore.contains(window);
        return count;
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        tolva::testing::TemporaryFolder folder;
        {
            SentoraApp app(testing::appWithoutFilter(folder));
            auto* main = shownMainWindow(app);
            ASSERT_NE(main, nullptr);
            int frames = 0;
            QObject::connect(main, &QQuickWindow::frameSwapped, main, [&] { ++frames; });
            main->update();
            ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, ceilingMs));
            app.commands().about();
            auto* about = app.windows().window("about");
            ASSERT_NE(about, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(about, ceilingMs));
            about->close();
        }
        EXPECT_EQ(leftBehind(), 0);
    }
}

}  // namespace
}  // namespace sentora
