#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Date.h"

// Instants as internet date-times (ISO 8601 with a zone, as RFC 3339 profiles it), in whole seconds.
namespace tolva::InternetDateTime {

// "2026-12-16T16:20:05Z": the instant in UTC, its fraction of a second dropped.
std::string format(Date date);

// The instant that "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM"/"-HH:MM" names; nothing for
// any other form, fractions of seconds included, or for a day or time that does not exist.
std::optional<Date> parse(std::string_view text);

}  // namespace tolva::InternetDateTime
