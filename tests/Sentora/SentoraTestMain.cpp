// The test program's entry: a QApplication for the whole run (tests that need signals, images
// or windows share it), then GoogleTest.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <optional>

#include "shell/QmlModules.h"
#include "shell/SceneGraphSettings.h"
#include "shell/UserSettingsFolder.h"

namespace {

// What a test stores in the user's settings stays with that test: one test's columns or choices
// never reach another's start (the desktop suite runs many in one process), nor the settings of
// the user running them. Each test starts on an empty folder of its own.
class UserSettingsPerTest final : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        folder_.emplace();
        sentora::keepUserSettingsIn(folder_->path());
    }
    void OnTestProgramEnd(const testing::UnitTest&) override { folder_.reset(); }

private:
    std::optional<QTemporaryDir> folder_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Without a display (test discovery, plain runs) Qt draws offscreen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Windows draw as the program draws them: the desktop tests' figures are the program's.
    sentora::applySceneGraphSettings();
    QApplication application(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new UserSettingsPerTest);
    sentora::registerQmlModules();
    return RUN_ALL_TESTS();
}
