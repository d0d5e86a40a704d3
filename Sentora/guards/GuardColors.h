#pragma once

#include <QColor>

// The status colours of the privacy guards' chips and cards.
namespace sentora::GuardColors {

// Nothing needs attention.
inline QColor green() { return QColor(52, 211, 153); }
// Something does.
inline QColor amber() { return QColor(251, 191, 36); }
// The guard cannot tell.
inline QColor muted() { return QColor::fromRgbF(1, 1, 1, 0.55f); }

}  // namespace sentora::GuardColors
