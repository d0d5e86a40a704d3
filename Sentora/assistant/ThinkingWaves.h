#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <array>

#include "security/SecurityLevel.h"

// The thinking waves shown while the assistant reads an order: four glowing ribbons that
// undulate across a strip. Every frame is a pure function of the time, the size and two colours.
namespace sentora::ThinkingWaves {

inline constexpr int ribbonCount = 4;
// Points along each edge of a ribbon, both ends included.
inline constexpr int edgePoints = 91;
// Under reduced motion the waves stand still at this time.
inline constexpr double stillTime = 1.3;
// The shortest time between two frames: at most 30 a second.
inline constexpr int frameIntervalMs = 34;

// The two colours of the ribbons: the bright middle and upper edge, and the body.
struct Colors {
    QColor highlight;
    QColor base;

    friend bool operator==(const Colors&, const Colors&) = default;
};

// Red while the kill switch is on, whatever the mode; otherwise the security mode's own pair.
Colors colors(tolva::SecurityLevel level, bool killSwitch);

// The time a frame is drawn at, from the wall clock (seconds since 1970): seconds since
// 2001-01-01 UTC, or `stillTime` under reduced motion.
double frameTime(double secondsSince1970, bool still);

// How ribbon k (0 to 3) looks apart from its outline.
struct RibbonStyle {
    double glowBlur;
    double glowOpacity;
    double edgeOpacity;
};
RibbonStyle style(int k);

// Ribbon k's phase at time t: each ribbon drifts at its own speed.
double phase(int k, double t);

// Ribbon k's outline in a strip of `size`: its upper and lower edges, left to right. The ends
// have no width, so every ribbon starts and ends on a point.
struct Ribbon {
    std::array<QPointF, edgePoints> upper;
    std::array<QPointF, edgePoints> lower;
};
Ribbon ribbon(int k, double t, QSizeF size);

// Where the glow's gradient starts along the strip; it runs to the lower right corner, so the
// bright band sways slowly along the ribbon.
QPointF glowStart(int k, double t, QSizeF size);

}  // namespace sentora::ThinkingWaves
