#pragma once

#include <cstdint>
#include <string>

#include "locale/Locale.h"

namespace tolva::RuleUsageText {

// "Not used", "Used once", or "Used 1,234 times" with the count grouped the locale's way.
std::string text(std::int64_t hits, const Locale& locale);

}  // namespace tolva::RuleUsageText
