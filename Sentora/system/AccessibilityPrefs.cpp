#include "system/AccessibilityPrefs.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace sentora {
namespace {

// The desktop's answer comes from gsettings when it is there; a slow or missing one is no answer.
constexpr int gsettingsTimeoutMs = 1000;

std::optional<bool> gsettingsFlag(const QString& schema, const QString& key) {
    const auto program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, {QStringLiteral("get"), schema, key});
    if (!process.waitForFinished(gsettingsTimeoutMs) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(gsettingsTimeoutMs);
        return std::nullopt;
    }
    const auto answer = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (answer == QStringLiteral("true")) return true;
    if (answer == QStringLiteral("false")) return false;
    return std::nullopt;
}

}  // namespace

AccessibilityPrefs AccessibilityPrefs::resolve(const std::optional<QString>& override, QSettings& settings,
                                               const Desktop& desktop) {
    if (override) {
        const auto words = override->split(',', Qt::SkipEmptyParts);
        return {.reduceTransparency = words.contains(QStringLiteral("reduce-transparency")),
                .reduceMotion = words.contains(QStringLiteral("reduce-motion")),
                .increaseContrast = words.contains(QStringLiteral("increase-contrast"))};
    }
    return {.reduceTransparency = settings.value(QStringLiteral("accessibility/reduceTransparency"), false).toBool(),
            .reduceMotion = settings.value(QStringLiteral("accessibility/reduceMotion"), false).toBool() ||
                            !desktop.animations.value_or(true),
            .increaseContrast = settings.value(QStringLiteral("accessibility/increaseContrast"), false).toBool() ||
                                desktop.highContrast.value_or(false)};
}

AccessibilityPrefs AccessibilityPrefs::fromProcess() {
    std::optional<QString> override;
    if (qEnvironmentVariableIsSet(overrideVariable)) override = qEnvironmentVariable(overrideVariable);
    QSettings settings;
    Desktop desktop;
    if (!override) {
        desktop.highContrast =
            gsettingsFlag(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"));
        desktop.animations =
            gsettingsFlag(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    }
    return resolve(override, settings, desktop);
}

}  // namespace sentora
