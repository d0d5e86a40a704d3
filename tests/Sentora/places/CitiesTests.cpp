#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "places/Cities.h"

namespace sentora {
namespace {

std::vector<std::string> found(std::string_view query) {
    std::vector<std::string> names;
    for (const auto& city : Cities::matches(query, tolva::Locale("en_US"))) names.push_back(city.name);
    return names;
}

using Names = std::vector<std::string>;

TEST(Cities, TheTableHoldsSeventySixCities) {
    const auto all = Cities::all();
    ASSERT_EQ(all.size(), 76u);
    EXPECT_EQ(all.front(), (Cities::City{"Amsterdam", "NL", 52.37, 4.9}));
    EXPECT_EQ(all.back(), (Cities::City{"Zürich", "CH", 47.38, 8.54}));
}

TEST(Cities, NamesHoldTheQueryAndTwoLettersMayNameACountry) {
    const struct {
        const char* query;
        Names names;
    } cases[] = {
        {"de", {"Berlin", "Delhi", "Frankfurt", "Hamburg", "Munich", "Rio de Janeiro"}},
        {"us",
         {"Atlanta", "Boston", "Brussels", "Chicago", "Dallas", "Los Angeles", "Miami", "New York", "San Francisco",
          "Seattle", "Toulouse", "Washington"}},
        {"  new york\t", {"New York"}},
        {"NEW YORK", {"New York"}},
        {"zür", {"Zürich"}},
        {"zur", {}},
        {"fra", {"Frankfurt", "San Francisco"}},
        {"usa", {}},
        {"o", {}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& [query, names] : cases) EXPECT_EQ(found(query), names) << "query \"" << query << "\"";
}

}  // namespace
}  // namespace sentora
