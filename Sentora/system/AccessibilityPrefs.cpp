/*
 * Gathers the view preferences in two steps. fromProcess() collects the environment override, the
 * settings and the desktop's flags, and resolve() turns them into the three switches. Only the
 * first step reads the environment and the desktop, so resolve() gives the same answer for the
 * same arguments.
 */
#include "system/AccessibilityPrefs.h"

#include <QSettings>

#include "system/DesktopFlag.h"

namespace sentora {

AccessibilityPrefs AccessibilityPrefs::resolve(const std::optional<QString>& override, QSettings& settings,
                                               const Desktop& desktop) {
    // An override that is set but empty still counts: it splits into no words and all three
    // switches come out false. Words must match exactly, without spaces around the commas.
    if (override) {
        const auto words = override->split(',', Qt::SkipEmptyParts);
        return {.reduceTransparency = words.contains(QStringLiteral("reduce-transparency")),
                .reduceMotion = words.contains(QStringLiteral("reduce-motion")),
                .increaseContrast = words.contains(QStringLiteral("increase-contrast"))};
    }
    // Either source can switch a preference on, but neither can cancel the other. A desktop that
    // says nothing about animations counts as having them on.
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
    // resolve() ignores the desktop when there is an override, so the look-ups are skipped.
    if (!override) {
        desktop.highContrast = desktopFlag("org.gnome.desktop.a11y.interface", "high-contrast");
        desktop.animations = desktopFlag("org.gnome.desktop.interface", "enable-animations");
    }
    return resolve(override, settings, desktop);
}

}  // namespace sentora
