#pragma once

#include <QPointF>
#include <optional>
#include <string_view>

#include "kit/MascotArt.h"
#include "mascot/MascotMotion.h"

namespace sentora::mascot {

// The figure's own animation, its entrance: it drops in with its eyes shut, lands with a squash,
// springs back to its shape, opens its eyes and blinks once.
namespace figure {

// The figure is the tray head's 18-unit square made solid: scene units per unit of that square,
// and the point of the square the figure is centred on.
inline constexpr double headScale = 0.14;
inline constexpr QPointF headCentre{9.0, 9.4};
// How deep the face is at its middle and at the eyes, behind, in units of the square.
inline constexpr double faceDepth = 5.0;
inline constexpr double backDepth = 3.6;
inline constexpr double eyeDepth = 4.6;

inline constexpr double entranceLength = 1.2;

struct Frame {
    Pose body;            // the body under the stage
    double eyesOpen = 1;  // 0 shut, 1 open
    friend bool operator==(const Frame&, const Frame&) = default;
};

// The entrance at `seconds`, held at its ends outside 0 to `entranceLength`.
Frame entrance(double seconds);

// The look of the figure named `model`, or nothing when no figure has that name.
std::optional<MascotArt::Look> look(std::string_view model);

}  // namespace figure

}  // namespace sentora::mascot
