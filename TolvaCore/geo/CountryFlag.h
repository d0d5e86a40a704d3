#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "locale/Locale.h"

// Country codes as the pages show them: a flag key, a country name and a place label.
namespace tolva::CountryFlag {

// The flag key of a region code: the code without surrounding spaces and tabs, lower-cased,
// when that is two ASCII letters and neither "xx" nor "zz" (the codes for no country);
// otherwise nothing. Also the test of whether a code names a real country.
std::optional<std::string> flag(std::optional<std::string_view> code);

// The name of the country in the locale when `flag` accepts the code (the code
// as given is upper-cased, not trimmed), or the code as given when the locale has no name for it
// or it is no country code; nothing for an absent or empty code.
std::optional<std::string> name(std::optional<std::string_view> code, const Locale& locale);

// "City, Country" from the city and `name` of the code, leaving out absent and empty parts;
// nothing when neither is left.
std::optional<std::string> locationLabel(std::optional<std::string_view> city, std::optional<std::string_view> code,
                                         const Locale& locale);

}  // namespace tolva::CountryFlag
