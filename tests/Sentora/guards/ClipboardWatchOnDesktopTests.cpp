#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include "guards/QtClipboardWatch.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

// Another program takes the clipboard, as a copy in any app does; the watch dates the change
// when the desktop tells of it, without reading what was copied.
TEST(ClipboardWatchOnDesktop, ACopyInAnotherProgramMovesTheChangeTime) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "runs under scripts/on-desktop";
    if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "needs xclip";
    ManualScheduler scheduler;
    QtClipboardWatch watch(QGuiApplication::clipboard(), scheduler, QtClipboardWatch::platformSignalsChanges());
    EXPECT_TRUE(watch.canWatch());
    watch.start();
    EXPECT_EQ(watch.lastChangeAt(), std::nullopt) << "a clipboard untouched since the start is no change";
    QSignalSpy changes(&watch, &ClipboardWatch::lastChangeAtChanged);

    const auto copy = [](const QByteArray& text) {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-i"});
        xclip.write(text);
        xclip.closeWriteChannel();
        // xclip hands the selection to a child of its own, which serves it until another program
        // takes the clipboard or the display ends, and exits.
        return xclip.waitForFinished(10'000) && xclip.exitCode() == 0;
    };
    scheduler.advance(5);
    ASSERT_TRUE(copy("first"));
    ASSERT_TRUE(changes.wait(10'000));
    EXPECT_EQ(watch.lastChangeAt(), scheduler.now());

    scheduler.advance(7);
    ASSERT_TRUE(copy("second"));
    ASSERT_TRUE(changes.wait(10'000));
    EXPECT_EQ(watch.lastChangeAt(), scheduler.now());
}

}  // namespace
}  // namespace sentora
