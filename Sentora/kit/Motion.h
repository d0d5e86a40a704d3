#pragma once

#include <QtQml/qqmlregistration.h>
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

}  // namespace motion

// The timings for QML: `Motion.staggerDelay(index)`, in milliseconds as animations take them.
class MotionValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE int staggerDelay(int index) const {
        return static_cast<int>(std::lround(motion::staggerDelay(index) * 1000));
    }
};

}  // namespace sentora
