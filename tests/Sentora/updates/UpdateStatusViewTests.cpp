#include <gtest/gtest.h>

#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::ceilingMs;
using testing::QmlScene;

// The chip moves from one state of the updater to the next with a spring instead of jumping:
// the download's progress bar grows in and, once the download ends, leaves the same way.
TEST(UpdateStatusView, TheProgressBarSpringsInAndOutWithTheUpdatersState) {
    QmlScene scene(R"(
        StillAppUpdater { id: updater; objectName: "updater"; sample: "checking" }
        UpdateStatusView { objectName: "chip"; width: 440; updater: updater; scheduler: null }
    )");
    ASSERT_TRUE(scene.ready());
    auto* updater = scene.item("chip")->property("updater").value<QObject*>();
    ASSERT_NE(updater, nullptr);
    auto* bar = scene.item("downloadProgress");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());

    updater->setProperty("sample", "downloading");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, ceilingMs));
    EXPECT_LT(bar->height(), 4.0) << "the bar appeared at its full height at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->height() == 4.0 && bar->opacity() == 1.0; }, ceilingMs));

    updater->setProperty("sample", "upToDate");
    EXPECT_TRUE(bar->isVisible()) << "the bar left without moving";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, ceilingMs));
}

}  // namespace
}  // namespace sentora
