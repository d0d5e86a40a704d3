#pragma once

#include <QString>
#include <optional>

class QSettings;

namespace sentora {

// The accessibility preferences the views follow: less transparency, less motion, more contrast.
// They come from the application's settings ("accessibility/reduceTransparency", …/reduceMotion,
// …/increaseContrast) and from the desktop (GNOME's high-contrast and enable-animations keys);
// the environment variable SENTORA_ACCESSIBILITY ("reduce-transparency,increase-contrast")
// replaces both, for tests and still pictures.
struct AccessibilityPrefs {
    bool reduceTransparency = false;
    bool reduceMotion = false;
    bool increaseContrast = false;

    static constexpr auto overrideVariable = "SENTORA_ACCESSIBILITY";

    // What the desktop asks for; nothing where it says nothing.
    struct Desktop {
        std::optional<bool> highContrast;
        std::optional<bool> animations;
    };

    static AccessibilityPrefs resolve(const std::optional<QString>& override, QSettings& settings,
                                      const Desktop& desktop);
    // This process's: its environment, its settings and the desktop's.
    static AccessibilityPrefs fromProcess();

    friend bool operator==(const AccessibilityPrefs&, const AccessibilityPrefs&) = default;
};

}  // namespace sentora
