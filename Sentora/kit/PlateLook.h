#pragma once

#include <QColor>

#include "kit/Theme.h"

namespace sentora {

// How the glass plate under every card looks in its surroundings: opaque with less
// transparency, a brighter outline with more contrast, a lighter shadow in still pictures.
struct PlateLook {
    double fillOpacity;
    QColor outline;
    double shadowOpacity;

    static constexpr double shadowRadius = 14;
    static constexpr double shadowDrop = 6;

    static PlateLook in(bool reduceTransparency, bool increaseContrast, bool snapshotMode) {
        return {.fillOpacity = reduceTransparency ? 1.0 : 0.92,
                .outline = increaseContrast ? theme::strokeStrong : theme::white(0.08),
                .shadowOpacity = snapshotMode ? 0.25 : 0.35};
    }

    friend bool operator==(const PlateLook&, const PlateLook&) = default;
};

}  // namespace sentora
