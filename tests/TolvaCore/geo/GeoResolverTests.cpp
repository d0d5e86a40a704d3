#include <gtest/gtest.h>

#include <set>
#include <string>

#include "geo/CountryFlag.h"
#include "geo/GeoResolver.h"
#include "geo/MMDBGeoResolver.h"
#include "geo/RememberedAnswers.h"
#include "json/JSON.h"

namespace tolva {
namespace {

std::string databasePath(const std::string& name) { return std::string(TOLVA_TEST_MMDB) + "/" + name; }

MMDBGeoResolver::Reader reader(const std::string& name) {
    auto opened = MMDBReader::open(databasePath(name));
    if (!opened) throw std::runtime_error("cannot open " + name);
    return std::make_shared<const MMDBReader>(std::move(*opened));
}

}  // namespace

// Sees the resolver's remembered answers.
class MMDBGeoResolverTestPeer {
public:
    explicit MMDBGeoResolverTestPeer(const MMDBGeoResolver& resolver) : resolver_(resolver) {}
    std::size_t size() const {
        const std::lock_guard guard(resolver_.lock_);
        return resolver_.cache_.size();
    }
    std::set<std::string> remembered() const {
        const std::lock_guard guard(resolver_.lock_);
        std::set<std::string> keys;
        resolver_.cache_.forEach([&](std::string_view text, const auto&) { keys.emplace(text); });
        return keys;
    }

private:
    const MMDBGeoResolver& resolver_;
};

namespace {

const GeoResult paris{.coord = {48.86, 2.35}, .city = "Paris", .country = "FR"};

TEST(MMDBGeoResolver, PlacesAddressesFromTheCityAndNetworkOwnerDatabases) {
    const auto resolver = MMDBGeoResolver::open(databasePath("City-28.mmdb"), databasePath("ASN.mmdb"), paris);
    ASSERT_TRUE(resolver->hasCityDatabase() && resolver->hasASNDatabase());
    EXPECT_EQ(resolver->cityBuildEpoch(), 1'706'745'599.0);

    struct Case {
        const char* address;
        std::optional<GeoResult> expected;
    };
    const Case cases[] = {
        {"8.8.8.8", GeoResult{.coord = {37.751, -97.822}, .country = "US", .asnOrg = "GOOGLE", .asn = 15169}},
        {" 8.8.8.8", GeoResult{.coord = {37.751, -97.822}, .country = "US", .asnOrg = "GOOGLE", .asn = 15169}},
        {"[2001:4860::8888]", GeoResult{.coord = {37.751, -97.822}, .country = "US", .asnOrg = "GOOGLE", .asn = 15169}},
        {"81.2.69.160", GeoResult{.coord = {51.5142, -0.0931}, .city = "London", .country = "GB"}},
        {"89.160.20.112",  // an owner's number without its name
         GeoResult{.coord = {58.4167, 15.6167}, .city = "Linköping", .country = "SE", .asn = 29518}},
        {"2.2.2.2", GeoResult{.coord = {46, -2}, .city = "Whole", .country = "FR"}},  // whole-number coordinates
        {"5.5.5.5", std::nullopt},                                                    // no location
        {"6.6.6.6", std::nullopt},                                                    // a latitude written as text
        {"9.9.9.9", std::nullopt},      // an owner known, but no place: no owner either
        {"203.0.113.1", std::nullopt},  // in neither database
        {"not an address", std::nullopt},
        {"192.168.1.20", paris},
        {"10.0.0.1", paris},
        {"::1", paris},
        {"fe80::1", paris},
    };
    for (const auto& c : cases) EXPECT_EQ(resolver->resolve(c.address), c.expected) << c.address;
}

TEST(MMDBGeoResolver, WorksWithoutDatabasesAndFollowsTheHome) {
    const auto resolver = MMDBGeoResolver::open(std::nullopt, databasePath("no-such.mmdb"), paris);
    EXPECT_FALSE(resolver->hasCityDatabase());
    EXPECT_FALSE(resolver->hasASNDatabase());
    EXPECT_EQ(resolver->cityBuildEpoch(), std::nullopt);
    EXPECT_EQ(resolver->resolve("8.8.8.8"), std::nullopt);
    EXPECT_EQ(resolver->resolve("192.168.1.20"), paris);

    const GeoResult lyon{.coord = {45.76, 4.84}, .city = "Lyon", .country = "FR"};
    resolver->setHome(lyon);
    EXPECT_EQ(resolver->resolve("192.168.1.20"), lyon);
    EXPECT_EQ(resolver->home(), lyon);
    EXPECT_EQ(resolver->homeCoord(), lyon.coord);

    // With only the owner database, no public address is placed.
    MMDBGeoResolver asnOnly(nullptr, reader("ASN.mmdb"), paris);
    EXPECT_EQ(asnOnly.resolve("8.8.8.8"), std::nullopt);
}

TEST(MMDBGeoResolver, RemembersAnswersUntilTheDatabasesChange) {
    MMDBGeoResolver resolver(nullptr, nullptr, paris);
    const MMDBGeoResolverTestPeer peer(resolver);
    EXPECT_EQ(resolver.resolve("8.8.8.8"), std::nullopt);   // remembered as a miss
    EXPECT_EQ(resolver.resolve(" 8.8.8.8"), std::nullopt);  // under the text as given
    resolver.resolve("192.168.1.20");                       // private: never remembered
    resolver.resolve("nonsense");                           // not an address: never remembered
    EXPECT_EQ(peer.remembered(), (std::set<std::string>{"8.8.8.8", " 8.8.8.8"}));

    // A new owner database alone keeps the (absent) city database and forgets every answer.
    resolver.replaceDatabases(nullptr, reader("ASN.mmdb"));
    EXPECT_FALSE(resolver.hasCityDatabase());
    EXPECT_TRUE(resolver.hasASNDatabase());
    EXPECT_EQ(peer.remembered(), std::set<std::string>());
    resolver.replaceDatabases(reader("City-24.mmdb"), nullptr);
    EXPECT_TRUE(resolver.hasASNDatabase());
    ASSERT_TRUE(resolver.resolve("8.8.8.8"));
    EXPECT_EQ(resolver.resolve("8.8.8.8")->asn, 15169);
}

TEST(MMDBGeoResolver, EmptiesItsCacheWhenItOutgrowsTheLimit) {
    MMDBGeoResolver resolver(nullptr, nullptr, paris);
    const MMDBGeoResolverTestPeer peer(resolver);
    const auto address = [](std::uint32_t n) {
        return "1." + std::to_string(n >> 16 & 0xFF) + "." + std::to_string(n >> 8 & 0xFF) + "." +
               std::to_string(n & 0xFF);
    };
    for (std::uint32_t n = 0; n <= MMDBGeoResolver::cacheLimit; ++n) resolver.resolve(address(n));
    EXPECT_EQ(peer.size(), 50'001u);
    resolver.resolve(address(60'000));
    EXPECT_EQ(peer.remembered(), std::set<std::string>{address(60'000)});
}

TEST(RememberedAnswers, FindsEachTextsLatestAnswerAsTheTableGrows) {
    RememberedAnswers answers;
    const auto placed = [](int n) { return GeoResult{.coord = {static_cast<double>(n), 0}}; };
    for (int n = 0; n < 3'000; ++n)
        answers.store("10.0." + std::to_string(n), n % 3 ? std::optional(placed(n)) : std::nullopt);
    answers.store("10.0.7", placed(-7));  // a later store wins and adds no entry
    EXPECT_EQ(answers.size(), 3'000u);
    for (int n = 0; n < 3'000; ++n) {
        const auto* found = answers.find("10.0." + std::to_string(n));
        ASSERT_NE(found, nullptr) << n;
        EXPECT_EQ(*found, n == 7 ? placed(-7) : n % 3 ? std::optional(placed(n)) : std::nullopt) << n;
    }
    EXPECT_EQ(answers.find("10.0.3000"), nullptr);
    EXPECT_EQ(answers.find("10.0.1 "), nullptr);
    answers.clear();
    EXPECT_EQ(answers.size(), 0u);
    EXPECT_EQ(answers.find("10.0.1"), nullptr);
    answers.store("10.0.1", placed(1));
    EXPECT_EQ(*answers.find("10.0.1"), placed(1));
}

TEST(CountryFlag, NamesCountriesInTheLocale) {
    const std::tuple<std::optional<std::string_view>, std::string_view, std::optional<std::string>> names[] = {
        {"fr", "en", "France"},   {"DE", "de", "Deutschland"},
        {" de", "en", " de"},  // accepted as a flag, but the untrimmed code names no region
        {"xx", "en", "xx"},       {"deu", "en", "deu"},
        {"", "en", std::nullopt}, {std::nullopt, "en", std::nullopt},
    };
    for (const auto& [code, locale, expected] : names)
        EXPECT_EQ(CountryFlag::name(code, Locale(std::string(locale))), expected)
            << code.value_or("(none)") << " " << locale;

    const Locale english("en");
    EXPECT_EQ(CountryFlag::locationLabel("Lyon", "fr", english), "Lyon, France");
    EXPECT_EQ(CountryFlag::locationLabel("Lyon", std::nullopt, english), "Lyon");
    EXPECT_EQ(CountryFlag::locationLabel("", "fr", english), "France");
    EXPECT_EQ(CountryFlag::locationLabel("", std::nullopt, english), std::nullopt);
    EXPECT_EQ(CountryFlag::locationLabel(std::nullopt, "", english), std::nullopt);
}

TEST(GeoResult, EncodesOnlyThePresentFields) {
    const GeoResult plain{.coord = {1.5, -2}};
    EXPECT_EQ(JSON::textOf(JSON::encode(plain)), R"({"coord":{"lat":1.5,"lon":-2}})");
    EXPECT_EQ(JSON::decode<GeoResult>(JSON::encode(plain)), plain);

    const GeoResult full{
        .coord = {1, 2}, .city = "c", .country = "FR", .asnOrg = "o", .asn = 7, .source = GeoSource::nearestEdge};
    EXPECT_EQ(JSON::textOf(JSON::encode(full)),
              R"({"coord":{"lat":1,"lon":2},"city":"c","country":"FR","asnOrg":"o","asn":7,"source":"nearestEdge"})");
    EXPECT_EQ(JSON::decode<GeoResult>(JSON::encode(full)), full);
    EXPECT_EQ(JSON::decode<GeoResult>(JSON::bytesOf(R"({"coord":{"lat":1,"lon":2},"city":null,"asn":null})")),
              (GeoResult{.coord = {1, 2}}));
    EXPECT_EQ(JSON::decode<GeoResult>(JSON::bytesOf(R"({"city":"c"})")), std::nullopt);
    EXPECT_NE(std::hash<GeoResult>{}(plain), std::hash<GeoResult>{}(full));
}

TEST(FakeGeoResolver, AnswersFromItsTableOnly) {
    const FakeGeoResolver fake({{"8.8.8.8", paris}});
    EXPECT_EQ(fake.resolve("8.8.8.8"), paris);
    EXPECT_EQ(fake.resolve(" 8.8.8.8"), std::nullopt);
    EXPECT_EQ(fake.resolve("192.168.1.1"), std::nullopt);
    EXPECT_EQ(fake.homeCoord(), (Coord{0, 0}));
}

}  // namespace
}  // namespace tolva
