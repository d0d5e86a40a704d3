/*
 * Checks the resolver that turns address text into a place and network owner, using small test
 * databases and, where installed, a real city database. A public address is looked up in the city
 * database first and gets an owner only if it has a place, while a private one gets the home
 * location. Answers are remembered by the text given, so many tests ask twice, replace databases
 * or clear remembered records and expect the same or fresh answers. libmaxminddb reads the same
 * files independently as the reference. Further tests cover the answer table, country names, JSON
 * and the fake resolver.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <maxminddb.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "geo/CountryFlag.h"
#include "geo/GeoResolver.h"
#include "geo/MMDBGeoResolver.h"
#include "geo/RememberedAnswers.h"
#include "json/JSON.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

std::string databasePath(const std::string& name) { return std::string(TOLVA_TEST_MMDB) + "/" + name; }

// Throws on failure because GoogleTest's ASSERT macros cannot be used in a function that returns a
// value. The shared pointer is the form in which a resolver takes its databases.
MMDBGeoResolver::Reader reader(const std::string& name) {
    auto opened = MMDBReader::open(databasePath(name));
    if (!opened) throw std::runtime_error("cannot open " + name);
    return std::make_shared<const MMDBReader>(std::move(*opened));
}

}  // namespace

// Sees the resolver's remembered answers.
class MMDBGeoResolverTestPeer {
public:
    // Holds a plain reference, so the resolver must outlive the peer. The class stands outside the
    // unnamed namespaces, since inside one it would be a different type from the one granted
    // access to the resolver's members.
    explicit MMDBGeoResolverTestPeer(const MMDBGeoResolver& resolver) : resolver_(resolver) {}
    std::size_t size() const {
        const std::lock_guard guard(resolver_.lock_);
        return resolver_.cache_.size();
    }
    // Copies the keys into owned strings while the lock is held, because the views refer to text
    // that may not last beyond the call. The set makes the order in the table irrelevant.
    std::set<std::string> remembered() const {
        const std::lock_guard guard(resolver_.lock_);
        std::set<std::string> keys;
        resolver_.cache_.forEach([&](std::string_view text, const auto&) { keys.emplace(text); });
        return keys;
    }
    // Forgets what the city's or the owner's records gave, as a full table does.
    void forgetRecords(bool city, bool owner) const {
        // Each flag requires that its database is present, since the pointer is followed
        // unchecked. The table of answers, cache_, is left alone: only what was kept per database
        // record goes.
        const std::lock_guard guard(resolver_.lock_);
        if (city) resolver_.city_->records.clear();
        if (owner) resolver_.asn_->records.clear();
    }

private:
    const MMDBGeoResolver& resolver_;
};

namespace {

// The home in most tests here, and so the expected answer for private addresses.
const GeoResult paris{.coord = {48.86, 2.35}, .city = "Paris", .country = "FR"};

TEST(MMDBGeoResolver, PlacesAddressesFromTheCityAndNetworkOwnerDatabases) {
    const auto resolver = MMDBGeoResolver::open(databasePath("City-28.mmdb"), databasePath("ASN.mmdb"), paris);
    ASSERT_TRUE(resolver->hasCityDatabase() && resolver->hasASNDatabase());
    EXPECT_EQ(resolver->cityBuildEpoch(), 1'706'745'599.0);
    EXPECT_EQ(resolver->cityDatabaseType(), "Test-City");

    struct Case {
        const char* address;
        std::optional<GeoResult> expected;
    };
    // Covers text with a leading space and a bracketed IPv6 address, partial records and private
    // ranges. A record without a usable coordinate gives no answer at all, even when the owner
    // database knows the address.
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
    // Read, then remembered, then with the owners' and then every record forgotten since.
    const MMDBGeoResolverTestPeer peer(*resolver);
    // Pass 0 reads the databases and pass 1 repeats every question. Pass 2 starts by clearing the
    // owner's records and pass 3 by clearing both kinds. Clearing may cost another read but must
    // never change an answer.
    for (int pass = 0; pass < 4; ++pass) {
        if (pass >= 2) peer.forgetRecords(pass == 3, true);
        for (const auto& c : cases)
            EXPECT_EQ(resolver->resolve(c.address), c.expected) << c.address << ", pass " << pass;
    }
}

TEST(MMDBGeoResolver, WorksWithoutDatabasesAndFollowsTheHome) {
    // A path that is not given and a path that cannot be opened come to the same: open still
    // returns a resolver, just without that database.
    const auto resolver = MMDBGeoResolver::open(std::nullopt, databasePath("no-such.mmdb"), paris);
    EXPECT_FALSE(resolver->hasCityDatabase());
    EXPECT_FALSE(resolver->hasASNDatabase());
    EXPECT_EQ(resolver->cityBuildEpoch(), std::nullopt);
    EXPECT_EQ(resolver->cityDatabaseType(), std::nullopt);
    EXPECT_EQ(resolver->resolve("8.8.8.8"), std::nullopt);
    EXPECT_EQ(resolver->resolve("192.168.1.20"), paris);

    const GeoResult lyon{.coord = {45.76, 4.84}, .city = "Lyon", .country = "FR"};
    // The private address was already resolved once above, so the next check also shows that the
    // old home is not remembered for it.
    resolver->setHome(lyon);
    EXPECT_EQ(resolver->resolve("192.168.1.20"), lyon);
    EXPECT_EQ(resolver->home(), lyon);
    EXPECT_EQ(resolver->homeCoord(), lyon.coord);

    // With only the owner database, no public address is placed.
    MMDBGeoResolver asnOnly(nullptr, reader("ASN.mmdb"), paris);
    // An owner alone is no answer, because an answer needs a coordinate.
    EXPECT_EQ(asnOnly.resolve("8.8.8.8"), std::nullopt);
}

TEST(MMDBGeoResolver, RemembersAnswersUntilTheDatabasesChange) {
    MMDBGeoResolver resolver(nullptr, nullptr, paris);
    const MMDBGeoResolverTestPeer peer(resolver);
    EXPECT_EQ(resolver.resolve("8.8.8.8"), std::nullopt);   // remembered as a miss
    // The space is ignored when parsing but kept in the key, so one address takes two entries
    // here.
    EXPECT_EQ(resolver.resolve(" 8.8.8.8"), std::nullopt);  // under the text as given
    resolver.resolve("192.168.1.20");                       // private: never remembered
    resolver.resolve("nonsense");                           // not an address: never remembered
    EXPECT_EQ(peer.remembered(), (std::set<std::string>{"8.8.8.8", " 8.8.8.8"}));

    // A new owner database alone keeps the (absent) city database and forgets every answer.
    resolver.replaceDatabases(nullptr, reader("ASN.mmdb"));
    EXPECT_FALSE(resolver.hasCityDatabase());
    EXPECT_TRUE(resolver.hasASNDatabase());
    EXPECT_EQ(peer.remembered(), std::set<std::string>());
    // A null argument means that the database in place is kept, not removed: the owner database
    // from the previous call is still there.
    resolver.replaceDatabases(reader("City-24.mmdb"), nullptr);
    EXPECT_TRUE(resolver.hasASNDatabase());
    // This text was remembered as a miss at the start of the test. Finding it now shows that the
    // old answer went with the replacement.
    ASSERT_TRUE(resolver.resolve("8.8.8.8"));
    EXPECT_EQ(resolver.resolve("8.8.8.8")->asn, 15169);
}

TEST(MMDBGeoResolver, EmptiesItsCacheWhenItOutgrowsTheLimit) {
    MMDBGeoResolver resolver(nullptr, nullptr, paris);
    const MMDBGeoResolverTestPeer peer(resolver);
    // Spells n as the last three bytes of an address. The shift binds tighter than the mask, so
    // 60'000, which is 0xEA60, gives 1.0.234.96. Below 2^24 no two numbers share a text.
    const auto address = [](std::uint32_t n) {
        return "1." + std::to_string(n >> 16 & 0xFF) + "." + std::to_string(n >> 8 & 0xFF) + "." +
               std::to_string(n & 0xFF);
    };
    // The loop includes the limit itself and so stores one answer more than cacheLimit. The table
    // may pass the limit by that one entry, and is emptied when the next new answer arrives.
    for (std::uint32_t n = 0; n <= MMDBGeoResolver::cacheLimit; ++n) resolver.resolve(address(n));
    EXPECT_EQ(peer.size(), 50'001u);
    // This number lies beyond the loop's range, so its text is new. The table is emptied before
    // the answer is stored, which leaves that single entry.
    resolver.resolve(address(60'000));
    EXPECT_EQ(peer.remembered(), std::set<std::string>{address(60'000)});
}

// A MaxMind DB file opened by libmaxminddb, closed with the object.
class ReferenceDatabase {
public:
    // A constructor cannot report failure by return value, so the outcome is kept and the tests
    // check opened() before any lookup.
    explicit ReferenceDatabase(const std::string& path) {
        opened_ = MMDB_open(path.c_str(), MMDB_MODE_MMAP, &db_) == MMDB_SUCCESS;
    }
    ~ReferenceDatabase() {
        // Only a successful open leaves something to close.
        if (opened_) MMDB_close(&db_);
    }
    // A copy would close the same database a second time.
    ReferenceDatabase(const ReferenceDatabase&) = delete;
    ReferenceDatabase& operator=(const ReferenceDatabase&) = delete;
    bool opened() const { return opened_; }

    // The record of `address`, or nothing.
    std::optional<MMDB_entry_s> record(const std::string& address) {
        // The library reports address text it cannot parse and errors in the database separately,
        // and neither covers an address that simply has no record. All three become an empty
        // result here. The returned entry refers to db_, so it must not be used after this object
        // is gone.
        int addressError = 0;
        int error = 0;
        const auto found = MMDB_lookup_string(&db_, address.c_str(), &addressError, &error);
        if (addressError != 0 || error != MMDB_SUCCESS || !found.found_entry) return std::nullopt;
        return found.entry;
    }

private:
    MMDB_s db_{};
    bool opened_ = false;
};

// The value at `path` inside `record`, when there is one.
std::optional<MMDB_entry_data_s> valueAt(MMDB_entry_s record, std::initializer_list<const char*> path) {
    // The library takes the path as an array ended by a null pointer, which the initializer list
    // lacks, so the path is copied and the end added.
    std::vector<const char*> keys(path);
    keys.push_back(nullptr);
    MMDB_entry_data_s data;
    // The order matters: data is uninitialized until the call succeeds, so has_data may be read
    // only after the status.
    if (MMDB_aget_value(&record, &data, keys.data()) != MMDB_SUCCESS || !data.has_data) return std::nullopt;
    return data;
}

std::optional<std::string> textAt(MMDB_entry_s record, std::initializer_list<const char*> path) {
    const auto data = valueAt(record, path);
    if (!data || data->type != MMDB_DATA_TYPE_UTF8_STRING) return std::nullopt;
    // The text points into the database and has no terminating NUL, so its length must come from
    // data_size.
    return std::string(data->utf8_string, data->data_size);
}

std::optional<double> numberAt(MMDB_entry_s record, std::initializer_list<const char*> path) {
    const auto data = valueAt(record, path);
    if (!data) return std::nullopt;
    // Each numeric type sits in its own union member, so the type must be checked before reading.
    // Text falls to the default, which is how a latitude written as text counts as missing, just
    // as the resolver is expected to treat it.
    switch (data->type) {
        case MMDB_DATA_TYPE_DOUBLE: return data->double_value;
        case MMDB_DATA_TYPE_FLOAT: return data->float_value;
        case MMDB_DATA_TYPE_UINT16: return data->uint16;
        case MMDB_DATA_TYPE_UINT32: return data->uint32;
        case MMDB_DATA_TYPE_INT32: return data->int32;
        case MMDB_DATA_TYPE_UINT64: return static_cast<double>(data->uint64);
        default: return std::nullopt;
    }
}

// The answer for `address` read through libmaxminddb: the city record's coordinate, English city
// name and country code, and, for a placed address, the owner from the ASN record.
std::optional<GeoResult> referenceAnswer(ReferenceDatabase& city, ReferenceDatabase* asn, const std::string& address) {
    const auto record = city.record(address);
    if (!record) return std::nullopt;
    const auto latitude = numberAt(*record, {"location", "latitude"});
    const auto longitude = numberAt(*record, {"location", "longitude"});
    // Leaving here before the owner is read mirrors the resolver's rule that an address without a
    // place has no owner either.
    if (!latitude || !longitude) return std::nullopt;
    GeoResult result{.coord = {*latitude, *longitude},
                     .city = textAt(*record, {"city", "names", "en"}),
                     .country = textAt(*record, {"country", "iso_code"})};
    // Without an owner database the condition is empty and both owner fields stay unset, as they
    // do in a resolver built with a null owner database.
    if (const auto owner = asn ? asn->record(address) : std::nullopt) {
        result.asnOrg = textAt(*owner, {"autonomous_system_organization"});
        if (const auto number = numberAt(*owner, {"autonomous_system_number"}))
            result.asn = static_cast<std::int64_t>(std::trunc(*number));
    }
    return result;
}

// Resolves each public address twice (the second answer comes from what was remembered) and
// counts the answers that differ from libmaxminddb's, printing the first few.
int mismatches(const MMDBGeoResolver& resolver, ReferenceDatabase& city, ReferenceDatabase* asn,
               const std::vector<std::string>& addresses) {
    int count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& address : addresses) {
            const auto parsed = IPAddress::parse(address);
            // Private addresses are answered with the home, which the reference knows nothing
            // about, so comparing them would report false differences.
            if (!parsed || parsed->isPrivate()) continue;
            const auto expected = referenceAnswer(city, asn, address);
            if (resolver.resolve(address) == expected) continue;
            // The count goes up before the comparison, so the first five differences are printed
            // and the rest only counted. An address that is wrong in both passes counts twice.
            if (++count <= 5) ADD_FAILURE() << address << " (pass " << pass << ")";
        }
    }
    return count;
}

// The highest byte is the first part: 0x08080800 becomes 8.8.8.0.
std::string v4Text(std::uint32_t n) {
    return std::to_string(n >> 24) + "." + std::to_string(n >> 16 & 0xFF) + "." + std::to_string(n >> 8 & 0xFF) + "." +
           std::to_string(n & 0xFF);
}

std::string v6Text(std::uint32_t top, std::mt19937& random) {
    std::array<std::uint8_t, 16> bytes{};
    // The first four bytes come from top, highest first, so 0x20014860 starts the text with
    // 2001:4860. The other twelve are the low eight bits of one random draw each.
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i < 4 ? top >> (24 - 8 * i) : random());
    char text[INET6_ADDRSTRLEN];
    // The buffer has room for the longest IPv6 text, and the result is copied into the returned
    // string before the buffer goes out of scope.
    return inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
}

TEST(MMDBGeoResolver, AnswersAsTheReferenceReaderOnTheTestDatabases) {
    ReferenceDatabase city(databasePath("City-28.mmdb"));
    ReferenceDatabase asn(databasePath("ASN.mmdb"));
    ASSERT_TRUE(city.opened() && asn.opened());
    const MMDBGeoResolver resolver(reader("City-28.mmdb"), reader("ASN.mmdb"), paris);
    // Every network's first, second and last address and its neighbours outside it.
    std::vector<std::string> addresses;
    for (const std::uint32_t network :
         {0x08080800u, 0x510245'00u, 0x59A01400u, 0x02020200u, 0x05050500u, 0x06060600u, 0x01010100u, 0x09090900u})
        for (const std::uint32_t n : {network - 1, network, network + 1, network + 255, network + 256})
            addresses.push_back(v4Text(n));
    // The fixed seed gives the same addresses on each run, so a failure can be repeated.
    std::mt19937 random(55);
    // The third prefix differs from the first just in its last bit, so it tests the edge of that
    // network.
    for (const std::uint32_t top : {0x20014860u, 0x2A0202E0u, 0x20014861u})
        for (int i = 0; i < 3; ++i) addresses.push_back(v6Text(top, random));
    EXPECT_EQ(mismatches(resolver, city, &asn, addresses), 0);
}

TEST(MMDBGeoResolver, AnswersAsTheReferenceReaderOnTheRealCityDatabase) {
    // The real database is optional, so its absence skips the test instead of failing it.
    if (!std::filesystem::exists(TOLVA_CITY_DATABASE)) GTEST_SKIP() << "no city database: run scripts/setup";
    ReferenceDatabase city(TOLVA_CITY_DATABASE);
    ASSERT_TRUE(city.opened());
    auto opened = MMDBReader::open(TOLVA_CITY_DATABASE);
    ASSERT_TRUE(opened);
    const MMDBGeoResolver resolver(std::make_shared<const MMDBReader>(std::move(*opened)), nullptr, paris);
    // Random addresses share records (a country, a city) far more often than networks, so most
    // answers after the first few thousand come from remembered records.
    std::mt19937 random(20'261'217);
    std::vector<std::string> addresses;
    for (int i = 0; i < 20'000; ++i) addresses.push_back(v4Text(static_cast<std::uint32_t>(random())));
    // Shifting right by 3 clears the top three bits. Nine times in ten they are then set to 001,
    // giving first groups from 2000 to 3fff. Each tenth address keeps them at zero and so starts
    // below 2000.
    for (int i = 0; i < 5'000; ++i)  // the global unicast range, and beyond it
        addresses.push_back(v6Text((i % 10 ? 0x2000'0000u : 0u) | (static_cast<std::uint32_t>(random()) >> 3), random));
    EXPECT_EQ(mismatches(resolver, city, nullptr, addresses), 0);
}

TEST(MMDBGeoResolver, ForgetsWhatTheRecordsOfAReplacedDatabaseGave) {
    // The same file with one country code changed: every record lies where it did.
    std::ifstream file(databasePath("City-28.mmdb"), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const std::uint8_t us[] = {0x42, 'U', 'S'};
    // Finds the first match as a range inside bytes, so writing through it edits the file's
    // content in place. This must happen before bytes is moved into the reader.
    const auto code = std::ranges::search(bytes, us);
    ASSERT_FALSE(code.empty());
    // The new code has the same length as the old, so no offset in the file shifts.
    code[1] = 'C';
    code[2] = 'A';
    auto changed = MMDBReader::fromBytes(std::move(bytes));
    ASSERT_TRUE(changed);

    MMDBGeoResolver resolver(reader("City-28.mmdb"), nullptr, paris);
    EXPECT_EQ(resolver.resolve("8.8.8.8")->country, "US");
    // Answers kept by a record's position would still seem to fit the new file. They have to be
    // dropped, or the country would stay US.
    resolver.replaceDatabases(std::make_shared<const MMDBReader>(std::move(*changed)), nullptr);
    EXPECT_EQ(resolver.resolve("8.8.8.8")->country, "CA");
    // This text was not asked for before, so a stale answer here could come only from a remembered
    // record, not from the table of texts.
    EXPECT_EQ(resolver.resolve("8.8.8.9")->country, "CA");
}

TEST(RememberedAnswers, FindsEachTextsLatestAnswerAsTheTableGrows) {
    RememberedAnswers<std::string> answers;
    const auto placed = [](int n) { return GeoResult{.coord = {static_cast<double>(n), 0}}; };
    // Three thousand entries make the table grow several times over. Each third one is stored as a
    // miss, which must stay distinct from a text that was never stored.
    for (int n = 0; n < 3'000; ++n)
        answers.store("10.0." + std::to_string(n), n % 3 ? std::optional(placed(n)) : std::nullopt);
    answers.store("10.0.7", placed(-7));  // a later store wins and adds no entry
    EXPECT_EQ(answers.size(), 3'000u);
    for (int n = 0; n < 3'000; ++n) {
        const auto* found = answers.find("10.0." + std::to_string(n));
        // A null pointer means that the text is unknown, while a pointer to an empty optional
        // means that it is known to have no place.
        ASSERT_NE(found, nullptr) << n;
        EXPECT_EQ(*found, n == 7 ? placed(-7) : n % 3 ? std::optional(placed(n)) : std::nullopt) << n;
    }
    EXPECT_EQ(answers.find("10.0.3000"), nullptr);
    // Texts are matched exactly, so a trailing space makes a different key.
    EXPECT_EQ(answers.find("10.0.1 "), nullptr);
    answers.clear();
    EXPECT_EQ(answers.size(), 0u);
    EXPECT_EQ(answers.find("10.0.1"), nullptr);
    // A cleared table must accept new answers again.
    answers.store("10.0.1", placed(1));
    EXPECT_EQ(*answers.find("10.0.1"), placed(1));
}

TEST(CountryFlag, NamesCountriesInTheLocale) {
    // A code that names no region comes back unchanged, so the caller still has something to show.
    // An empty or absent code gives nothing.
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
    // An empty city counts as absent, so the label holds neither an empty part nor a stray comma.
    EXPECT_EQ(CountryFlag::locationLabel("", "fr", english), "France");
    EXPECT_EQ(CountryFlag::locationLabel("", std::nullopt, english), std::nullopt);
    EXPECT_EQ(CountryFlag::locationLabel(std::nullopt, "", english), std::nullopt);
}

// Absent fields are left out of the text instead of being written as null, yet null is accepted
// when decoding and reads as absent. The coordinate is the one field that decoding cannot do
// without.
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
    // Unequal values may share a hash in general. This check holds for these two particular values
    // and shows that the optional fields take part.
    EXPECT_NE(std::hash<GeoResult>{}(plain), std::hash<GeoResult>{}(full));
}

// The fake matches the text exactly. Unlike the real resolver it does not ignore a leading space,
// nor does it answer a private address with the home.
TEST(FakeGeoResolver, AnswersFromItsTableOnly) {
    const FakeGeoResolver fake({{"8.8.8.8", paris}});
    EXPECT_EQ(fake.resolve("8.8.8.8"), paris);
    EXPECT_EQ(fake.resolve(" 8.8.8.8"), std::nullopt);
    EXPECT_EQ(fake.resolve("192.168.1.1"), std::nullopt);
    EXPECT_EQ(fake.homeCoord(), (Coord{0, 0}));
}

}  // namespace
}  // namespace tolva
