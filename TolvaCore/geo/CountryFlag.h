#pragma once

#include <optional>
#include <string>
#include <string_view>

// Country codes as the pages show them.
namespace tolva::CountryFlag {

// The flag key of a region code: the code without surrounding spaces and tabs, lower-cased,
// when that is two ASCII letters and neither "xx" nor "zz" (the codes for no country);
// otherwise nothing. Also the test of whether a code names a real country.
std::optional<std::string> flag(std::optional<std::string_view> code);

}  // namespace tolva::CountryFlag
