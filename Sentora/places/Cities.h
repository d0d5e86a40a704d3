#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "locale/Locale.h"

// The cities the user can pick as the computer's home place, and the search over them.
namespace sentora::Cities {

struct City {
    std::string name;     // in English, with its accents
    std::string country;  // ISO 3166-1 alpha-2, in capitals
    double lat = 0;       // degrees, north positive
    double lon = 0;       // degrees, east positive
    friend bool operator==(const City&, const City&) = default;
};

// The 76 cities, in alphabetical order of name.
std::span<const City> all();

// The cities whose name holds the query, or whose country code is the query, both compared
// without regard to case in `locale` (accents count): in table order, without a limit. The query
// is taken without the spaces and tabs at its ends; fewer than two characters find nothing.
std::vector<City> matches(std::string_view query, const tolva::Locale& locale);

}  // namespace sentora::Cities
