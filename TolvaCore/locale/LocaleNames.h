#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "locale/Locale.h"

// Names that the locale data gives in a language: regions, languages and weekdays.
namespace tolva::LocaleNames {

// The locale's name for an ISO 3166 region code, as written ("FR" gives France in English,
// Frankreich in German); nothing when the locale data has no name for the code.
std::optional<std::string> region(std::string_view regionCode, const Locale& locale);

// The locale's name for a language given by its code, with its script or region if any ("pt-BR"
// gives "Portuguese (Brazil)" in English, "português (Brasil)" in Portuguese); nothing when the
// locale data does not know the language.
std::optional<std::string> language(std::string_view languageCode, const Locale& locale);

// The full name of a weekday of the Gregorian calendar, 1 Sunday … 7 Saturday ("Monday",
// "lundi"); nothing for a number outside 1–7.
std::optional<std::string> weekday(int weekday, const Locale& locale);

// Every ISO 3166 region code that the locale data lists, in its order.
std::vector<std::string> regionCodes();

}  // namespace tolva::LocaleNames
