// The test program's entry: a QApplication for the whole run (tests that need signals, images
// or windows share it), then GoogleTest.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "shell/QmlModules.h"
#include "shell/SceneGraphSettings.h"
#include "shell/UserSettingsFolder.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Without a display (test discovery, plain runs) Qt draws offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Windows draw as the program draws them: the desktop tests' figures are the program's.
    sentora::applySceneGraphSettings();
    QApplication application(argc, argv);
    // What a test stores in the user's settings stays in its own process: one test's columns or
    // choices never reach another's start, nor the settings of the user running them.
    const QTemporaryDir settingsFolder;
    sentora::keepUserSettingsIn(settingsFolder.path());
    sentora::registerQmlModules();
    return RUN_ALL_TESTS();
}
