/*
 * Computes the colours, timing and outlines of the waves without keeping any state: the same input
 * gives the same frame. frameTime() supplies the time t, phase() turns it into an angle for ribbon
 * k, and ribbon() and glowStart() both build on that angle, so a ribbon's glow moves in step with
 * its shape.
 */
#include "assistant/ThinkingWaves.h"

#include <cmath>
#include <numbers>

namespace sentora::ThinkingWaves {
namespace {

using tolva::SecurityLevel;

// 2001-01-01 00:00 UTC in seconds since 1970.
constexpr double referenceDate = 978'307'200;
constexpr double pi = std::numbers::pi;

}  // namespace

Colors colors(SecurityLevel level, bool killSwitch) {
    if (killSwitch) return {{255, 59, 48}, {255, 59, 48}};
    switch (level) {
        case SecurityLevel::home: return {{167, 139, 250}, {124, 58, 237}};
        case SecurityLevel::agent: return {{45, 212, 191}, {13, 148, 136}};
        case SecurityLevel::coffeeShop: return {{96, 165, 250}, {37, 99, 235}};
        case SecurityLevel::paranoid: return {{251, 191, 36}, {217, 119, 6}};
        case SecurityLevel::underAttack: return {{251, 113, 133}, {220, 38, 38}};
    }
    // Reached when `level` holds none of the listed values; the home case returns, so this call
    // goes no deeper.
    return colors(SecurityLevel::home, false);
}

double frameTime(double secondsSince1970, bool still) { return still ? stillTime : secondsSince1970 - referenceDate; }

// Higher ribbons are softer and fainter: k = 0 gives 3, 0.55 and 0.35, k = 3 gives 7.5, 0.31 and
// 0.17.
RibbonStyle style(int k) { return {1.5 * k + 3, 0.55 - 0.08 * k, 0.35 - 0.06 * k}; }

double phase(int k, double t) { return 1.7 * k + (0.35 + 0.12 * k) * t; }

Ribbon ribbon(int k, double t, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    const double phi = phase(k, t);
    Ribbon made;
    for (int i = 0; i < edgePoints; ++i) {
        // Dividing by edgePoints - 1 puts the last point exactly at 1: of 91 points, number 45 is
        // at 0.5.
        const double p = static_cast<double>(i) / (edgePoints - 1);
        const double x = p * w;
        const double envelope = std::sin(pi * p);
        // The second wave has no envelope, so the ribbon's tips also move, by up to 0.08 h. With a
        // half thickness of at most 0.12 h, the outline stays between 0.08 h and 0.92 h.
        const double centre = 0.5 * h + 0.22 * h * std::sin(2.3 * pi * p + phi) * envelope +
                              0.08 * h * std::sin(5.1 * pi * p - 0.8 * phi);
        const double thickness = 0.10 + 0.14 * (0.5 + 0.5 * std::sin(3 * pi * p + 1.3 * phi));
        const double half = thickness * h * envelope * 0.5;
        made.upper[static_cast<std::size_t>(i)] = {x, centre - half};
        made.lower[static_cast<std::size_t>(i)] = {x, centre + half};
    }
    return made;
}

// The start moves between -0.1 and 0.3 of the width, at half the phase's pace.
QPointF glowStart(int k, double t, QSizeF size) { return {size.width() * (0.1 + 0.2 * std::sin(phase(k, t) / 2)), 0}; }

}  // namespace sentora::ThinkingWaves
