#pragma once

#include <optional>

#include "foundation/Date.h"

class QSettings;

// An instant kept in the user's settings, as a date and time in UTC.
namespace sentora::StoredDate {

// The instant under `key`; none when there is none or the value stored there is not a date.
std::optional<tolva::Date> read(const QSettings& settings, const char* key);
void write(QSettings& settings, const char* key, tolva::Date when);

}  // namespace sentora::StoredDate
