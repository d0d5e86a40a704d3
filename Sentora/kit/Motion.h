#pragma once

#include <QtQml/qqmlregistration.h>
#include <QEasingCurve>
#include <QObject>
#include <algorithm>
#include <cmath>

namespace sentora {

// The timings that the kit's motion shares.
namespace motion {

// Cards of a page arrive one after another, each this much after the one before, up to the
// thirteenth; later ones arrive with it.
inline constexpr double staggerStep = 0.04;
inline constexpr int staggerLastStep = 12;

// Seconds after appearing at which the card at `index` (from 0) starts its entrance.
inline double staggerDelay(int index) { return std::clamp(index, 0, staggerLastStep) * staggerStep; }

// A spring released from 0 towards 1: `response` is the period in seconds the spring would swing
// with without damping, `damping` the fraction of critical damping (kept within 0.01 and 1, so
// 1 never overshoots and below it overshoots a little). Returns where it is after `seconds`.
double springPosition(double seconds, double response, double damping);

// How long the spring takes until it stays within a thousandth of its target, in seconds.
double springSettleSeconds(double response, double damping);

// The spring as an easing curve over its settle time, for animations that take a duration and a
// curve: it meets the spring at evenly spaced points and ends exactly at 1. Close for damping of
// one half and more; below that it swings too often for the curve's few pieces.
QEasingCurve springCurve(double response, double damping);

}  // namespace motion

// The timings for QML: `Motion.staggerDelay(index)`, in milliseconds as animations take them, and
// springs as a duration with its curve (`Motion.springDuration(0.45, 0.75)`,
// `Motion.spring(0.45, 0.75)`).
class MotionValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE int staggerDelay(int index) const {
        return static_cast<int>(std::lround(motion::staggerDelay(index) * 1000));
    }
    Q_INVOKABLE int springDuration(double response, double damping) const {
        return static_cast<int>(std::lround(motion::springSettleSeconds(response, damping) * 1000));
    }
    Q_INVOKABLE QEasingCurve spring(double response, double damping) const {
        return motion::springCurve(response, damping);
    }
};

}  // namespace sentora
