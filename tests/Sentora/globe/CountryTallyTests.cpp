/*
 * Checks how hosts are grouped into countries, with a weighted mean position, a request count and
 * a fixed ranking. Hosts go in as pointers to a local vector, together with the surges by country
 * code and the locale that supplies the names. A host without a place or without a country code is
 * left out. The ranking is tested through the order of the result and directly through
 * ranksBefore.
 */
#include <gtest/gtest.h>

#include "globe/CountryTally.h"
#include "globe/GlobeSamples.h"
#include "locale/Locale.h"

namespace sentora {
namespace {

using GlobeSamples::host;
using GlobeSamples::place;
using GlobeSamples::pointers;

const tolva::Locale english("en");

TEST(CountryTally, WeighsHostsByTheirFlowsAndPlacesTheCountryAtTheirMean) {
    std::vector<HostSummary> hosts{
        host("a", place(50, 10, "DE")),
        host("b", place(40, -10, "DE")),
        host("c", place(0, 0, std::nullopt)),
        host("d", std::nullopt),
    };
    hosts[0].openedCount = 2;
    hosts[0].blockedCount = 1;  // weight 3
    hosts[1].blockedCount = 0;  // no flow at all still weighs 1
    const auto tallies = CountryTally::tally(pointers(hosts), {}, english);
    ASSERT_EQ(tallies.size(), 1u);
    const CountryTally& germany = tallies[0];
    EXPECT_EQ(germany.name, "Germany");
    // The weights 3 and 1 are also what is counted as requests, so a host without flows adds one.
    EXPECT_EQ(germany.requests, 4);
    EXPECT_EQ(germany.blocked, 1);
    // (3 * 50 + 1 * 40) / 4 = 47.5. An unweighted mean would be 45.
    EXPECT_DOUBLE_EQ(germany.lat, 47.5);
    EXPECT_TRUE(CountryTally::tally({}, {}, english).empty());
}

TEST(CountryTally, LongitudesAreAveragedRoundTheCircle) {
    // A plain mean of 170 and -170 is 0, on the far side of the globe, so the longitudes cannot
    // just be added up.
    const struct { double a, b, mean; } cases[] = {{170, -170, 180}, {10, -10, 0}, {-100, -120, -110}};
    for (const auto& c : cases) {
        const std::vector<HostSummary> hosts{host("a", place(0, c.a, "FJ")), host("b", place(0, c.b, "FJ"))};
        const double lon = CountryTally::tally(pointers(hosts), {}, english).at(0).lon;
        // 180 and -180 are the same meridian, and rounding may give either sign.
        if (c.mean == 180) {
            EXPECT_NEAR(std::abs(lon), 180, 1e-9) << c.a << " " << c.b;
        } else {
            EXPECT_NEAR(lon, c.mean, 1e-9) << c.a << " " << c.b;
        }
    }
}

TEST(CountryTally, SurgingCountriesComeFirstThenRequestsThenNames) {
    std::vector<HostSummary> hosts{
        host("busy", place(0, 0, "US")), host("x", place(0, 0, "QQ")),  host("y", place(0, 0, "CH")),
        host("s1", place(0, 0, "NL")),   host("s2", place(0, 0, "SE")),
    };
    hosts[0].openedCount = 100;
    // 120 and 129 bytes over ten seconds are both cut to 12 a second, which makes a tie.
    const CountrySurges surges{{"NL", {120, {}}}, {"SE", {129, {}}}, {"AQ", {5'000'000, {}}}};
    const auto tallies = CountryTally::tally(pointers(hosts), surges, english);
    std::vector<std::string> order;
    for (const auto& tally : tallies) order.push_back(tally.code);
    // NL and SE surge at the same 12 B/s: neither ranks before the other. A surge without a
    // located host adds no country; a code without a name keeps the code.
    EXPECT_EQ(order, (std::vector<std::string>{"NL", "SE", "US", "QQ", "CH"}));
    // QQ and CH have one request each, so the name decides: QQ comes before Switzerland, although
    // the code CH would come first.
    EXPECT_EQ(tallies[3].name, "QQ");
    // A tie has to answer false both ways, as a sort requires of its comparison.
    EXPECT_FALSE(CountryTally::ranksBefore(tallies[0], tallies[1]));
    EXPECT_FALSE(CountryTally::ranksBefore(tallies[1], tallies[0]));
    EXPECT_TRUE(CountryTally::ranksBefore(tallies[1], tallies[2]));  // a surge beats 100 requests
}

}  // namespace
}  // namespace sentora
