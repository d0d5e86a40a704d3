#include "Motion.h"

#include <QPointF>

#include <numbers>

namespace sentora::motion {

namespace {

constexpr double settledWithin = 0.001;
// Qt 6.4's spline easing writes past its buffers beyond ten pieces; ten Hermite pieces follow
// springs down to half damping within a hundredth.
constexpr int curvePieces = 10;

// The spring's damping fraction and undamped angular frequency, kept within what the
// formulas below take.
struct Spring {
    double zeta;
    double omega;
};

Spring spring(double response, double damping) {
    return {std::clamp(damping, 0.01, 1.0), 2 * std::numbers::pi / std::max(response, 1e-3)};
}

// How fast the spring moves after `seconds`, in units per second.
double springVelocity(double seconds, const Spring& s) {
    if (seconds <= 0) return 0;
    const double decay = std::exp(-s.zeta * s.omega * seconds);
    if (s.zeta >= 1) return s.omega * s.omega * seconds * decay;
    const double swing = s.omega * std::sqrt(1 - s.zeta * s.zeta);
    return decay * s.omega * s.omega / swing * std::sin(swing * seconds);
}

}  // namespace

double springPosition(double seconds, double response, double damping) {
    if (seconds <= 0) return 0;
    const auto [zeta, omega] = spring(response, damping);
    const double decay = std::exp(-zeta * omega * seconds);
    if (zeta >= 1) return 1 - decay * (1 + omega * seconds);
    const double swing = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(swing * seconds) + zeta * omega / swing * std::sin(swing * seconds));
}

double springSettleSeconds(double response, double damping) {
    // The last millisecond step still outside the band, found from the far end of the
    // envelope so that a swing passing through 1 is not mistaken for rest.
    const auto [zeta, omega] = spring(response, damping);
    const double horizon = (std::log(1 / settledWithin) + 8) / (zeta * omega);
    constexpr double step = 0.001;
    for (double t = std::ceil(horizon / step) * step; t > 0; t -= step) {
        if (std::abs(springPosition(t, response, damping) - 1) > settledWithin) return t + step;
    }
    return step;
}

QEasingCurve springCurve(double response, double damping) {
    // Cubic pieces with the spring's own slope at both ends (Hermite), control points a third of
    // the way along, so progress runs evenly through each piece and every piece meets the spring.
    const double settle = springSettleSeconds(response, damping);
    const Spring shape = spring(response, damping);
    const auto at = [&](double progress) { return springPosition(progress * settle, response, damping); };
    const auto slope = [&](double progress) { return springVelocity(progress * settle, shape) * settle; };
    QEasingCurve curve(QEasingCurve::BezierSpline);
    constexpr double width = 1.0 / curvePieces;
    for (int i = 0; i < curvePieces; ++i) {
        const double from = i * width;
        const double to = from + width;
        const bool last = i + 1 == curvePieces;
        const double end = last ? 1.0 : at(to);
        const double endSlope = last ? 0.0 : slope(to);
        curve.addCubicBezierSegment(QPointF(from + width / 3, at(from) + slope(from) * width / 3),
                                    QPointF(to - width / 3, end - endSlope * width / 3), QPointF(to, end));
    }
    return curve;
}

}  // namespace sentora::motion
