#include <gtest/gtest.h>

#include "mainwindow/AboutCredits.h"
#include "support/ModelFixture.h"

namespace sentora {
namespace {

// The credits name the maker of the database this copy reads: the one set up here is MaxMind's
// GeoLite2, whose licence asks for its own line; naming DB-IP for it would be wrong.
TEST(AboutCredits, NameTheMakerOfTheLoadedCityDatabase) {
    const GeoCredit maxMind{"IP Geolocation by MaxMind", "https://www.maxmind.com",
                            "This product includes GeoLite2 data created by MaxMind, licensed under CC BY-SA 4.0."};
    const GeoCredit dbIP{"IP Geolocation by DB-IP", "https://db-ip.com",
                         "DB-IP “IP to City Lite” is licensed under CC BY 4.0."};
    struct Case {
        std::optional<std::string> type;
        std::optional<GeoCredit> expected;
    };
    const Case cases[] = {
        {"GeoLite2-City", maxMind},
        {"DBIP-City-Lite", dbIP},
        {"Test-City", std::nullopt},   // a maker whose licence is not known here
        {std::nullopt, std::nullopt},  // no city database at all
    };
    for (const auto& c : cases) EXPECT_EQ(geoCredit(c.type), c.expected) << c.type.value_or("none");

    ModelFixture fixture;
    AboutCredits credits;
    credits.setCityDatabase(fixture.make().cityDatabaseType());
    EXPECT_FALSE(credits.geoShown()) << "the fake services load no city database";
}

}  // namespace
}  // namespace sentora
