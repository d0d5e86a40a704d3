/*
 * Checks how a location is corrected from server names and network numbers. A server name is
 * searched for an airport code, the code is looked up in the airport table, and the place found
 * replaces the database's location. Without such a code, an anycast network is moved to the table
 * row nearest to the user's home, and other results pass through unchanged. The last test covers
 * the question asked beforehand, whether looking up server names is worthwhile for a result.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/Text.h"
#include "geo/Airports.h"
#include "geo/GeoRefiner.h"

namespace tolva {
namespace {

TEST(GeoRefiner, TablesHoldEveryCityAndNetwork) {
    EXPECT_EQ(Airports::table().size(), 126u);
    std::set<std::string> codes;
    std::size_t codeCount = 0;
    for (const auto& row : Airports::table()) {
        // A row can hold several codes separated by spaces, which is why there are 159 codes for
        // 126 rows. Each must lead back to the city of its own row.
        for (const auto& code : text::splitDroppingEmpty(row.codes, " ")) {
            ++codeCount;
            codes.insert(code);
            ASSERT_TRUE(Airports::place(code)) << code;
            EXPECT_EQ(Airports::place(code)->city, row.city) << code;
        }
    }
    // The first count includes repeats and the set does not, so equal numbers prove the codes
    // distinct. Both change when a code is added to the table.
    EXPECT_EQ(codeCount, 159u);
    EXPECT_EQ(codes.size(), 159u);  // no code names two cities

    EXPECT_EQ(AnycastNetworks::networks().size(), 40u);
    EXPECT_EQ(ReverseLookupPolicy::cloudNetworks().size(), 11u);
    EXPECT_EQ(AnycastNetworks::name(13335), "Cloudflare");
    EXPECT_EQ(AnycastNetworks::name(36692), "Cisco Umbrella");
    EXPECT_EQ(AnycastNetworks::name(36183), "Akamai");
    // This network is among the clouds and not the anycast networks: its results are never moved
    // to the nearest edge, though its server names are still worth asking for, as the last test
    // shows.
    EXPECT_EQ(AnycastNetworks::name(16509), std::nullopt);
    EXPECT_EQ(AnycastNetworks::name(std::nullopt), std::nullopt);

    // The lookup ignores case, and the place carries the city's coordinate, not one particular to
    // the airport code.
    EXPECT_EQ(Airports::place("ams"), (Airports::Place{"Amsterdam", "NL", {52.37, 4.9}}));
    EXPECT_EQ(Airports::place("GRU"), (Airports::Place{"São Paulo", "BR", {-23.55, -46.63}}));
    EXPECT_EQ(Airports::place("XYZ"), std::nullopt);
}

TEST(GeoRefiner, FindsAirportCodesInServerNames) {
    // A code qualifies when a digit follows its three letters, in either case, as in fra6 or CDG3.
    // The digit is what separates a site label from an ordinary word such as par, and the result
    // is always in capitals.
    const std::pair<const char*, std::optional<std::string>> names[] = {
        {"lhr25s34-in-f14.1e100.net", "LHR"},
        {"fra6.example.net", "FRA"},
        {"edge_ams1a.cdn.example", "AMS"},
        {"CDG3.Example.COM", "CDG"},
        {"ams1.lhr2.example", "AMS"},  // the first qualifying piece
        {"frnkge13.example", std::nullopt},
        {"fra.example", std::nullopt},    // a bare code
        {"fraa1.example", std::nullopt},  // a letter after the code
        {"par.example.com", std::nullopt},
        {"xyz9.example", std::nullopt},   // not a known code
        {"fra1!.example", std::nullopt},  // a character that is neither letter nor digit
        {"", std::nullopt},
    };
    for (const auto& [name, code] : names) EXPECT_EQ(PoPHint::code(name), code) << name;
}

TEST(GeoRefiner, NearestEdgeIsTheClosestRowByCentralAngle) {
    // Longitude differences must shrink with latitude. From Toulouse, Barcelona lies 2.21 degrees
    // south and 0.73 east, about 2.3 degrees of arc, against about 3.2 for Lyon. The border plays
    // no part in the choice.
    EXPECT_EQ(Airports::nearest(43.6, 1.44)->city, "Barcelona");  // Toulouse: across the border
    EXPECT_EQ(Airports::nearest(45.19, 5.72)->city, "Lyon");      // Grenoble
    EXPECT_EQ(Airports::nearest(-41.29, 174.78)->city, "Auckland");
    EXPECT_EQ(Airports::nearest(48.86, 2.35)->city, "Paris");
}

TEST(GeoRefiner, MovesLocationsByServerNameThenByAnycastNetwork) {
    const GeoResult google{.coord = {37.751, -97.822}, .country = "US", .asnOrg = "GOOGLE", .asn = 15169};
    const GeoResult cloudflare{.coord = {37.751, -97.822}, .country = "US", .asnOrg = "CLOUDFLARENET", .asn = 13335};
    const GeoResult amazon{.coord = {39.04, -77.49}, .country = "US", .asnOrg = "AMAZON-02", .asn = 16509};
    const Coord toulouse{43.6, 1.44};
    const Coord grenoble{45.19, 5.72};
    // Builds the expected result of a move: city, country, coordinate and source are new, while
    // the network's name and number carry over from the original. With no original result both
    // stay empty.
    const auto place = [](const char* city, const char* country, Coord coord, const std::optional<GeoResult>& owner,
                          GeoSource source) {
        return GeoResult{.coord = coord,
                         .city = city,
                         .country = country,
                         .asnOrg = owner ? owner->asnOrg : std::nullopt,
                         .asn = owner ? owner->asn : std::nullopt,
                         .source = source};
    };
    // One row of the table below. The home matters just for the nearest-edge cases, and the name
    // is printed when a row fails.
    struct Case {
        const char* name;
        std::optional<GeoResult> result;
        std::vector<std::string> hints;
        Coord home;
        std::optional<GeoResult> expected;
    };
    // Server names are tried before the network and in the order given: fra6 wins over lhr1.
    // One.one.one.one holds no code, so that case falls through to the anycast rule. A server name
    // can create a result from nothing, but a missing result without a usable name stays missing.
    const Case cases[] = {
        {"server name",
         google,
         {"lhr25s34-in-f14.1e100.net"},
         toulouse,
         place("London", "GB", {51.51, -0.13}, google, GeoSource::serverName)},
        {"server name without a database answer",
         std::nullopt,
         {"lhr25s34-in-f14.1e100.net"},
         toulouse,
         place("London", "GB", {51.51, -0.13}, std::nullopt, GeoSource::serverName)},
        {"bare code ignored", amazon, {"par.example.com"}, toulouse, amazon},
        {"airport code of a metropolitan area",
         amazon,
         {"cdg3.example.com"},
         toulouse,
         place("Paris", "FR", {48.86, 2.35}, amazon, GeoSource::serverName)},
        {"hints in order",
         amazon,
         {"fra6.example.net", "lhr1.example.net"},
         toulouse,
         place("Frankfurt", "DE", {50.11, 8.68}, amazon, GeoSource::serverName)},
        {"anycast network from Toulouse",
         cloudflare,
         {"one.one.one.one"},
         toulouse,
         place("Barcelona", "ES", {41.39, 2.17}, cloudflare, GeoSource::nearestEdge)},
        {"anycast network from Grenoble",
         cloudflare,
         {},
         grenoble,
         place("Lyon", "FR", {45.76, 4.84}, cloudflare, GeoSource::nearestEdge)},
        {"cloud network stays", amazon, {}, toulouse, amazon},
        {"nothing stays nothing", std::nullopt, {"example.com"}, toulouse, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GeoRefiner::refine(c.result, c.hints, c.home), c.expected) << c.name;

    // An earlier refinement's source is kept when nothing applies.
    GeoResult placedBefore = amazon;
    // No hints are given and the network is not anycast, so refine must return its input whole,
    // without resetting the source.
    placedBefore.source = GeoSource::serverName;
    EXPECT_EQ(GeoRefiner::refine(placedBefore, {}, toulouse), placedBefore);
}

TEST(GeoRefiner, AsksForServerNamesOnlyWhereTheyCanHelp) {
    // Sets just the two fields the decision depends on and leaves the rest at their defaults.
    const auto result = [](std::optional<std::int64_t> asn, std::optional<GeoSource> source) {
        return std::optional(GeoResult{.asn = asn, .source = source});
    };
    EXPECT_TRUE(GeoRefiner::isAnycast(result(16509, std::nullopt)));  // cloud
    EXPECT_TRUE(GeoRefiner::isAnycast(result(13335, std::nullopt)));  // anycast
    // A place guessed from the nearest edge can still be bettered by a server name, so the answer
    // stays true. Once a server name has placed the result, as in the next check, asking again
    // would gain nothing.
    EXPECT_TRUE(GeoRefiner::isAnycast(result(13335, GeoSource::nearestEdge)));
    EXPECT_FALSE(GeoRefiner::isAnycast(result(13335, GeoSource::serverName)));
    EXPECT_FALSE(GeoRefiner::isAnycast(result(3320, std::nullopt)));
    // A result without a network number, or no result at all, gives no reason to ask.
    EXPECT_FALSE(GeoRefiner::isAnycast(result(std::nullopt, std::nullopt)));
    EXPECT_FALSE(GeoRefiner::isAnycast(std::nullopt));
}

}  // namespace
}  // namespace tolva
