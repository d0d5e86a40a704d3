#pragma once

#include <QColor>
#include <array>

#include "hosts/Category.h"
#include "security/SecurityLevel.h"

namespace sentora {

// The globe's colours for the protection state: one theme per security level, and a dark red
// one while the kill switch is on. Colours are sRGB.
struct GlobeTheme {
    QColor sphereLit;    // inner colour of the sphere's shading
    QColor sphereShade;  // its outer colour
    QColor dot;          // land dots on the day side
    QColor rimA;         // rim glow, rim gradient start, home ripple and shield top
    QColor rimB;         // rim gradient end, home halo and shield bottom
    QColor atmosphere;   // the halo around the sphere
    // The kill-switch look: no day and night, a stronger atmosphere and a red rim.
    bool eclipse = false;

    friend bool operator==(const GlobeTheme&, const GlobeTheme&) = default;

    static GlobeTheme of(tolva::SecurityLevel level);
    static const GlobeTheme killSwitch;
    // What the globe shows: the kill-switch theme while it is on, else the level's.
    static GlobeTheme current(tolva::SecurityLevel level, bool killSwitchOn) {
        return killSwitchOn ? killSwitch : of(level);
    }
};

// The colour of a kind of traffic: allowed arcs, their dots, markers, pins, toggles and badges.
QColor globeColor(tolva::Category category);

// The globe's fixed colours.
namespace GlobePalette {

inline const QColor blocked{255, 59, 48};
inline const QColor partlyBlocked{255, 159, 10};
inline const QColor camera{48, 209, 88};
inline const QColor microphone{255, 179, 64};
inline const QColor nightShade{3, 2, 12};
inline const QColor nightDots{143, 163, 255};
inline const QColor moon{253, 230, 138};
// Uploads surging toward a country: its arcs, ring slice and marker.
inline const QColor surge{255, 77, 109};
// Ring slice number i takes colour i modulo 6.
inline const std::array<QColor, 6> ring{
    QColor{34, 211, 238}, QColor{244, 114, 182}, QColor{251, 191, 36},
    QColor{52, 211, 153}, QColor{96, 165, 250},  QColor{232, 121, 249},
};
// The ring's remainder slice.
inline const QColor otherSlice = QColor::fromRgbF(1, 1, 1, 0.35f);

}  // namespace GlobePalette

}  // namespace sentora
