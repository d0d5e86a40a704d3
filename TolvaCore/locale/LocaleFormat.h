#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Date.h"

#include "locale/Locale.h"

// Values written the way a language writes them.
namespace tolva::LocaleFormat {

// The items joined as a natural-language list ("a, b, and c" in English, "a, b et c" in French);
// nothing when the locale data cannot join them. An empty list gives an empty text.
std::optional<std::string> list(std::span<const std::string> items, const Locale& locale);

// An integer with the locale's digits and digit grouping ("1,234,567" in English, "1.234.567"
// in German).
std::string integer(std::int64_t value, const Locale& locale);

// A number with exactly `fractionDigits` digits after the locale's decimal separator and no
// grouping ("-34.60" in English, "-34,60" in French).
std::string decimal(double value, int fractionDigits, const Locale& locale);

// An integer in the locale's short compact form ("12K", "1.2M" in English; "12 k" in French).
std::string compactInteger(std::int64_t value, const Locale& locale);

// A fraction as a whole percentage ("13%" in English, "13 %" in French).
std::string percent(double fraction, const Locale& locale);

// How far `seconds` lies from now in words, in the largest unit that fits: negative in the
// past ("3 hours ago", "yesterday"), positive ahead ("in 2 minutes"); named forms where the
// language has them ("now", "yesterday"), wide unit names otherwise.
std::string relativeTime(double seconds, const Locale& locale);

// A month of a year with the month's full name ("March 2025" in English, "März 2025" in German);
// `month` runs from 1 to 12.
std::string monthAndYear(int year, int month, const Locale& locale);

// A length of time in hours, minutes and seconds with the locale's shortest unit names, whole
// seconds, units of zero left out ("1h 2m 5s", "45s"; "0s" for none); negative lengths are none.
std::string duration(double seconds, const Locale& locale);

// An instant as a date with abbreviated month and a short time ("Dec 19, 2026, 12:03 PM"), on
// the clock of `timeZone` (an identifier such as "Europe/Berlin"; unknown ones are UTC).
std::string dateAndTime(double secondsSince1970, std::string_view timeZone, const Locale& locale);
// A day as `locale` writes it in short ("Dec 19, 2026", "19. Dez. 2026"), on the wall clock of the
// time zone `timeZone` names ("Europe/Berlin"); the day in UTC as "2026-12-19" when the locale
// data cannot format it.
std::string abbreviatedDate(Date date, std::string_view timeZone, const Locale& locale);

}  // namespace tolva::LocaleFormat
