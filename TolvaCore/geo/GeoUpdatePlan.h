#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Date.h"

// When the location databases are checked for updates, and whether an offered one is newer.
namespace tolva::GeoUpdatePlan {

// Checks are at least this far apart.
inline constexpr double checkInterval = 86'400;

// "yyyy-MM" of the instant `secondsSince1970` in UTC, whatever the machine's zone and locale.
std::string monthKey(double secondsSince1970);
// True when no month is installed, or the installed one is earlier than the available one;
// never a downgrade.
bool needsUpdate(std::optional<std::string_view> installedMonth, std::string_view availableMonth);
// True when there was no check before, or the last one is at least a day old.
bool isDue(std::optional<Date> lastCheck, Date now);

}  // namespace tolva::GeoUpdatePlan
