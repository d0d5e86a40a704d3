/*
 * Holds a fixed table of cities and searches it by name or country code. A query is trimmed,
 * checked for length, brought to composed form and folded for case before one pass compares it
 * with each row. The results are copies of the matching rows, while `all` gives a view of the
 * table itself.
 */
#include "places/Cities.h"

#include "foundation/Unicode.h"
#include "locale/LocaleCase.h"

namespace sentora::Cities {
namespace {

// Search results come out in this order, so a new city belongs at its alphabetical place. Only the
// query is brought to composed form, not these names: an accented letter here must be written as
// one composed character, or a typed accent will not match it. The vector is filled at run time,
// so static initialisers in other source files must not count on it.
const std::vector<City> table = {
    {"Amsterdam", "NL", 52.37, 4.9},
    {"Athens", "GR", 37.98, 23.73},
    {"Atlanta", "US", 33.75, -84.39},
    {"Auckland", "NZ", -36.85, 174.76},
    {"Bangkok", "TH", 13.76, 100.5},
    {"Barcelona", "ES", 41.39, 2.17},
    {"Beijing", "CN", 39.9, 116.41},
    {"Berlin", "DE", 52.52, 13.4},
    {"Bogotá", "CO", 4.71, -74.07},
    {"Boston", "US", 42.36, -71.06},
    {"Brussels", "BE", 50.85, 4.35},
    {"Budapest", "HU", 47.5, 19.04},
    {"Buenos Aires", "AR", -34.6, -58.38},
    {"Cairo", "EG", 30.04, 31.24},
    {"Cape Town", "ZA", -33.92, 18.42},
    {"Casablanca", "MA", 33.57, -7.59},
    {"Chicago", "US", 41.88, -87.63},
    {"Copenhagen", "DK", 55.68, 12.57},
    {"Dallas", "US", 32.78, -96.8},
    {"Delhi", "IN", 28.61, 77.21},
    {"Dubai", "AE", 25.2, 55.27},
    {"Dublin", "IE", 53.35, -6.26},
    {"Frankfurt", "DE", 50.11, 8.68},
    {"Geneva", "CH", 46.2, 6.14},
    {"Hamburg", "DE", 53.55, 9.99},
    {"Helsinki", "FI", 60.17, 24.94},
    {"Hong Kong", "HK", 22.32, 114.17},
    {"Istanbul", "TR", 41.01, 28.98},
    {"Jakarta", "ID", -6.21, 106.85},
    {"Johannesburg", "ZA", -26.2, 28.05},
    {"Lagos", "NG", 6.52, 3.38},
    {"Lima", "PE", -12.05, -77.04},
    {"Lisbon", "PT", 38.72, -9.14},
    {"London", "GB", 51.51, -0.13},
    {"Los Angeles", "US", 34.05, -118.24},
    {"Lyon", "FR", 45.76, 4.84},
    {"Madrid", "ES", 40.42, -3.7},
    {"Manchester", "GB", 53.48, -2.24},
    {"Marrakesh", "MA", 31.63, -8.01},
    {"Marseille", "FR", 43.3, 5.37},
    {"Melbourne", "AU", -37.81, 144.96},
    {"Mexico City", "MX", 19.43, -99.13},
    {"Miami", "US", 25.76, -80.19},
    {"Milan", "IT", 45.46, 9.19},
    {"Montréal", "CA", 45.5, -73.57},
    {"Moscow", "RU", 55.76, 37.62},
    {"Mumbai", "IN", 19.08, 72.88},
    {"Munich", "DE", 48.14, 11.58},
    {"Nairobi", "KE", -1.29, 36.82},
    {"New York", "US", 40.71, -74.01},
    {"Oslo", "NO", 59.91, 10.75},
    {"Paris", "FR", 48.86, 2.35},
    {"Prague", "CZ", 50.08, 14.44},
    {"Rabat", "MA", 34.02, -6.83},
    {"Rio de Janeiro", "BR", -22.91, -43.17},
    {"Rome", "IT", 41.9, 12.5},
    {"San Francisco", "US", 37.77, -122.42},
    {"Santiago", "CL", -33.45, -70.67},
    {"São Paulo", "BR", -23.55, -46.63},
    {"Seattle", "US", 47.61, -122.33},
    {"Seoul", "KR", 37.57, 126.98},
    {"Shanghai", "CN", 31.23, 121.47},
    {"Singapore", "SG", 1.35, 103.82},
    {"Stockholm", "SE", 59.33, 18.07},
    {"Sydney", "AU", -33.87, 151.21},
    {"Taipei", "TW", 25.03, 121.57},
    {"Tangier", "MA", 35.76, -5.83},
    {"Tel Aviv", "IL", 32.09, 34.78},
    {"Tokyo", "JP", 35.68, 139.69},
    {"Toronto", "CA", 43.65, -79.38},
    {"Toulouse", "FR", 43.6, 1.44},
    {"Vancouver", "CA", 49.28, -123.12},
    {"Vienna", "AT", 48.21, 16.37},
    {"Warsaw", "PL", 52.23, 21.01},
    {"Washington", "US", 38.91, -77.04},
    {"Zürich", "CH", 47.38, 8.54},
};

}  // namespace

// The span stays valid for the program's run, since the table is constant and never grows.
std::span<const City> all() { return table; }

std::vector<City> matches(std::string_view query, const tolva::Locale& locale) {
    const auto trimmed = tolva::unicode::trimmingSpaces(query);
    // Counted after trimming and in characters, not bytes: "a " is one character and finds
    // nothing, and so does a lone "é", though it takes two bytes in UTF-8.
    if (tolva::unicode::characterCount(trimmed) < 2) return {};
    // Accents are left alone: "zürich" finds Zürich, "zurich" does not.
    constexpr tolva::LocaleCase::FoldingOptions caseOnly{.caseInsensitive = true};
    // An "e" followed by a combining accent becomes the single letter "é" here. Without that step
    // the plain substring search below would miss "Montréal" for a query that looks the same on
    // screen.
    const auto key = tolva::LocaleCase::folding(tolva::unicode::canonicallyComposed(trimmed), caseOnly, locale);
    std::vector<City> found;
    for (const auto& city : table) {
        // The key may stand anywhere in the name: "york" finds New York.
        const bool byName = tolva::LocaleCase::folding(city.name, caseOnly, locale).find(key) != std::string::npos;
        // The country code must equal the whole key, so "us" brings the US cities but "usa" does
        // not. One test per row keeps a city from appearing twice: "ma" finds Madrid by its name,
        // Casablanca by its code MA, and Marrakesh, which fits both ways, once.
        if (byName || tolva::LocaleCase::folding(city.country, caseOnly, locale) == key) found.push_back(city);
    }
    return found;
}

}  // namespace sentora::Cities
