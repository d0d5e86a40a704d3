#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Date.h"
#include "globe/GeoUpdater.h"
#include "locale/Locale.h"

// The sentences of the Settings window that depend on a value.
namespace sentora::SettingsTexts {

// "2025-03" as the month's full name and the year ("March 2025" in English); a text that is not
// four digits, a dash and a month from 01 to 12 comes back unchanged.
std::string monthLabel(std::string_view text, const tolva::Locale& locale);

// The prompt deadline in whole seconds ("60 seconds"), its stepper's accessible name ("Wait for
// my answer: 60 s") and, when the filter holds a connection for less than that, the sentence
// that says how long it really waits; empty otherwise.
std::string deadlineDetail(double seconds);
std::string deadlineLabel(double seconds);
std::string deadlineHeldNote(double seconds);

// The country database's month ("March 2025") from its build time; none without one.
std::optional<std::string> countryDatabaseMonth(std::optional<double> buildEpoch, const tolva::Locale& locale);
// How the last update check of the location databases went, as one sentence.
std::string countryDatabaseStatus(const GeoUpdater::Status& status, std::optional<tolva::Date> lastCheck,
                                  tolva::Date now, const tolva::Locale& locale);

// The number of saved connections with the locale's grouping ("1,234").
std::string savedConnections(std::int64_t count, const tolva::Locale& locale);

}  // namespace sentora::SettingsTexts
