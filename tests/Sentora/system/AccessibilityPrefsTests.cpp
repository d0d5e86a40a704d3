#include <gtest/gtest.h>

#include <QSettings>

#include "support/TemporaryFolder.h"
#include "system/AccessibilityPrefs.h"

namespace sentora {
namespace {

TEST(AccessibilityPrefs, JoinsSettingsAndDesktopUnlessTheEnvironmentReplacesBoth) {
    tolva::testing::TemporaryFolder folder;
    QSettings settings(QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat);
    using Desktop = AccessibilityPrefs::Desktop;
    struct Case {
        const char* name;
        std::optional<QString> override;
        bool transparencySetting;
        Desktop desktop;
        AccessibilityPrefs expected;
    };
    const std::vector<Case> cases = {
        {"nothingAsked", {}, false, {}, {}},
        {"settingReducesTransparency", {}, true, {}, {.reduceTransparency = true}},
        {"desktopWithoutAnimations", {}, false, {.animations = false}, {.reduceMotion = true}},
        {"desktopHighContrast", {}, false, {.highContrast = true}, {.increaseContrast = true}},
        {"desktopSaysAllIsNormal", {}, false, {.highContrast = false, .animations = true}, {}},
        {"environmentReplacesBoth",
         "increase-contrast,reduce-motion",
         true,
         {.highContrast = false},
         {.reduceMotion = true, .increaseContrast = true}},
        {"emptyEnvironmentMeansNone", "", true, {.highContrast = true}, {}},
    };
    for (const auto& c : cases) {
        settings.setValue("accessibility/reduceTransparency", c.transparencySetting);
        EXPECT_EQ(AccessibilityPrefs::resolve(c.override, settings, c.desktop), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace sentora
