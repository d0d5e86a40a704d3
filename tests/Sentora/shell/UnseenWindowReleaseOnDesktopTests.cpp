/*
 * Shows a small QML window on an X11 desktop, has xdotool unmap and map it from outside, and
 * watches how its scene graph responds. Signals from the window feed two counters, and each step
 * waits for a counter to move before the next begins, so showing, unmapping and mapping have to
 * stay in this order.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <memory>

#include "shell/UnseenWindowRelease.h"

namespace sentora {
namespace {

constexpr int ceilingMs = 30'000;

// The call is true only on exit code 0; a program that cannot start or crashes gives a negative
// number.
bool xdotool(const char* command, const QWindow& window) {
    return QProcess::execute("xdotool", {command, QString::number(window.winId())}) == 0;
}

// A window unmapped by the window system (as minimising does) gives up its drawing, and draws
// again once it is mapped back.
TEST(UnseenWindowReleaseOnDesktop, UnmappedWindowReleasesItsDrawingAndDrawsAgainWhenMapped) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is missing (scripts/setup)";
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 200; height: 120; color: \"teal\" }", QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    UnseenWindowRelease::follow(*window);
    // Both come from the render thread.
    std::atomic<int> invalidated = 0;
    std::atomic<int> frames = 0;
    // Connected without a context object, the lambdas run directly in the emitting thread, hence
    // the atomic counters.
    QObject::connect(window.get(), &QQuickWindow::sceneGraphInvalidated, [&] { ++invalidated; });
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });

    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, ceilingMs));
    EXPECT_EQ(invalidated, 0);

    ASSERT_TRUE(xdotool("windowunmap", *window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return invalidated > 0; }, ceilingMs)) << "the drawing was kept";

    // Read before mapping, so that a quick first frame still counts as new.
    const int framesBefore = frames;
    ASSERT_TRUE(xdotool("windowmap", *window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames > framesBefore; }, ceilingMs)) << "no frame after mapping";
}

}  // namespace
}  // namespace sentora
