#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include "support/TemporaryFolder.h"
#include "system/AccessibilityPrefs.h"
#include "system/DesktopFlag.h"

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

// The gsettings tool's answer, as a yes or no.
std::optional<bool> toolAnswer(const QString& program, const char* schema, const char* key) {
    QProcess tool;
    tool.start(program, {QStringLiteral("get"), QString::fromUtf8(schema), QString::fromUtf8(key)});
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0) return std::nullopt;
    const auto answer = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    if (answer == QStringLiteral("true")) return true;
    if (answer == QStringLiteral("false")) return false;
    return std::nullopt;
}

TEST(DesktopFlag, AnswersAsTheGsettingsToolDoes) {
    const auto program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) GTEST_SKIP() << "no gsettings tool (libglib2.0-bin)";
    if (!toolAnswer(program, "org.gnome.desktop.interface", "enable-animations")) {
        GTEST_SKIP() << "the desktop's schemas are not installed (gsettings-desktop-schemas)";
    }
    struct Case {
        const char* schema;
        const char* key;
    };
    const std::vector<Case> cases = {
        {"org.gnome.desktop.a11y.interface", "high-contrast"},
        {"org.gnome.desktop.interface", "enable-animations"},
        // A text, an unknown key and an unknown schema: no answer, where GSettings itself would abort.
        {"org.gnome.desktop.interface", "font-name"},
        {"org.gnome.desktop.interface", "no-such-key"},
        {"org.example.no-such-schema", "enable-animations"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktopFlag(c.schema, c.key), toolAnswer(program, c.schema, c.key)) << c.schema << " " << c.key;
    }
    EXPECT_FALSE(desktopFlag("org.gnome.desktop.interface", "font-name"));
}

}  // namespace
}  // namespace sentora
