#pragma once

#include <algorithm>

#include "settings/FilterSettings.h"

// How the Settings window's "Wait for my answer" stepper moves the prompt deadline: by ten
// seconds, within ten seconds and ten minutes. A value stored outside that range still steps
// back into it.
namespace sentora::PromptDeadlineStepper {

inline constexpr double shortest = 10;
inline constexpr double longest = 600;
inline constexpr double step = 10;

inline bool canIncrease(double seconds) { return seconds < longest; }
inline bool canDecrease(double seconds) { return seconds > shortest; }
inline double increased(double seconds) { return std::clamp(seconds + step, shortest, longest); }
inline double decreased(double seconds) { return std::clamp(seconds - step, shortest, longest); }

// What the filter really holds a prompted connection for: the kernel lets a held connect go on
// by itself after a while, so the filter answers by then.
inline double heldSeconds(double seconds) { return std::min(seconds, tolva::FilterSettings::longestPromptDeadline); }

}  // namespace sentora::PromptDeadlineStepper
