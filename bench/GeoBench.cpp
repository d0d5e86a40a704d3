#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <maxminddb.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "geo/MMDBGeoResolver.h"
#include "geo/MMDBReader.h"
#include "support/TestPaths.h"

// Our MaxMind DB reader beside libmaxminddb on the real city database that scripts/setup
// fetches, with the same million random IPv4 addresses: the country code and English city
// name of each, and the time to open the file. Each look-up benchmark first walks the addresses
// once untimed: a fresh mapping's first touch of each page costs far more than a look-up (on
// our virtual machines, 150-300 ms for the whole file), and both readers would otherwise pay it
// inside their single timed pass.
namespace {

using tolva::IPAddress;
using tolva::MMDBReader;

constexpr std::size_t addressCount = 1'000'000;

const std::filesystem::path& cityDatabase() {
    static const std::filesystem::path path =
        std::filesystem::path(TOLVA_SOURCE_DIR) / ".cache/geoip-database/GeoLite2-City.mmdb";
    return path;
}

const std::vector<std::uint32_t>& randomAddresses() {
    static const std::vector<std::uint32_t> addresses = [] {
        std::mt19937 random(20'240'131);
        std::vector<std::uint32_t> result(addressCount);
        for (auto& address : result) address = static_cast<std::uint32_t>(random());
        return result;
    }();
    return addresses;
}

bool skipWithoutDatabase(benchmark::State& state) {
    if (std::filesystem::exists(cityDatabase())) return false;
    state.SkipWithError("no city database: run scripts/setup");
    return true;
}

IPAddress v4(std::uint32_t address) {
    return IPAddress::v4({static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)});
}

// Times `lookUp(address)` over the random addresses after one untimed pass; `found` counts the
// look-ups per pass that returned true.
template <class LookUp>
void timeLookUps(benchmark::State& state, LookUp&& lookUp) {
    const auto& addresses = randomAddresses();
    for (const auto address : addresses) lookUp(address);
    std::size_t found = 0;
    for (auto _ : state) {
        for (const auto address : addresses) found += lookUp(address);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
    state.counters["found"] =
        static_cast<double>(found) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// Runs `lookUp(reader, address)` for each random address with our reader.
template <class LookUp>
void withOurReader(benchmark::State& state, LookUp&& lookUp) {
    if (skipWithoutDatabase(state)) return;
    const auto reader = MMDBReader::open(cityDatabase());
    if (!reader) return state.SkipWithError("the city database does not open");
    timeLookUps(state, [&](std::uint32_t address) { return lookUp(*reader, address); });
}

// libmaxminddb's look-up result for `address`; not found on an error.
MMDB_lookup_result_s libmaxminddbRecord(MMDB_s& database, std::uint32_t address) {
    sockaddr_in socket{};
    socket.sin_family = AF_INET;
    socket.sin_addr.s_addr = htonl(address);
    int error = 0;
    MMDB_lookup_result_s result = MMDB_lookup_sockaddr(&database, reinterpret_cast<sockaddr*>(&socket), &error);
    if (error != MMDB_SUCCESS) result.found_entry = false;
    return result;
}

// Runs `lookUp(database, address)` for each random address with libmaxminddb.
template <class LookUp>
void withLibmaxminddb(benchmark::State& state, LookUp&& lookUp) {
    if (skipWithoutDatabase(state)) return;
    MMDB_s database;
    if (MMDB_open(cityDatabase().c_str(), MMDB_MODE_MMAP, &database) != MMDB_SUCCESS)
        return state.SkipWithError("libmaxminddb cannot open the city database");
    timeLookUps(state, [&](std::uint32_t address) { return lookUp(database, address); });
    MMDB_close(&database);
}

// The country code and English city name of an address, as a caller keeps them.
struct Place {
    std::string country;
    std::string city;
    friend bool operator==(const Place&, const Place&) = default;
};

std::string textOf(std::expected<MMDBReader::Value, MMDBReader::ReadError> value) {
    std::string* text = value ? value->asString() : nullptr;
    return text ? std::move(*text) : std::string();
}

Place ourPlace(const MMDBReader& reader, std::uint32_t address) {
    const auto record = reader.record(v4(address));
    if (!record || !*record) return {};
    static constexpr std::string_view parts[] = {"country", "city"};
    std::optional<MMDBReader::Entry> entries[2];
    if (!reader.fields(**record, parts, entries)) return {};
    const auto country = entries[0] ? reader.field(*entries[0], "iso_code") : std::nullopt;
    const auto city = entries[1] ? reader.path(*entries[1], {"names", "en"}) : std::nullopt;
    Place place;
    if (country && *country) place.country = textOf(reader.decode(**country));
    if (city && *city) place.city = textOf(reader.decode(**city));
    return place;
}

// libmaxminddb called as its documentation shows: one look-up, then one value per field.
Place libmaxminddbPlace(MMDB_s& database, std::uint32_t address) {
    const auto result = libmaxminddbRecord(database, address);
    if (!result.found_entry) return {};
    auto entry = result.entry;
    Place place;
    MMDB_entry_data_s country, city;
    if (MMDB_get_value(&entry, &country, "country", "iso_code", nullptr) == MMDB_SUCCESS && country.has_data &&
        country.type == MMDB_DATA_TYPE_UTF8_STRING)
        place.country.assign(country.utf8_string, country.data_size);
    if (MMDB_get_value(&entry, &city, "city", "names", "en", nullptr) == MMDB_SUCCESS && city.has_data &&
        city.type == MMDB_DATA_TYPE_UTF8_STRING)
        place.city.assign(city.utf8_string, city.data_size);
    return place;
}

void ourCountryAndCity(benchmark::State& state) {
    withOurReader(state, [](const MMDBReader& reader, std::uint32_t address) {
        const auto place = ourPlace(reader, address);
        benchmark::DoNotOptimize(place);
        return !place.country.empty();
    });
}
BENCHMARK(ourCountryAndCity)->Unit(benchmark::kMillisecond);

void libmaxminddbCountryAndCity(benchmark::State& state) {
    withLibmaxminddb(state, [](MMDB_s& database, std::uint32_t address) {
        const auto place = libmaxminddbPlace(database, address);
        benchmark::DoNotOptimize(place);
        return !place.country.empty();
    });
}
BENCHMARK(libmaxminddbCountryAndCity)->Unit(benchmark::kMillisecond);

// Times `ours(i)` and `theirs(i)` for each index of the random addresses, in turns of 50,000
// within each pass, so that the load of a shared machine weighs on both alike (who goes first
// changes every turn): the time per look-up of each, and their ratio (libmaxminddb's time over
// ours).
template <class Ours, class Theirs>
void timeInTurns(benchmark::State& state, Ours&& ours, Theirs&& theirs, std::size_t count = randomAddresses().size()) {
    constexpr std::size_t turn = 50'000;
    double nanoseconds[2] = {0, 0};
    for (auto _ : state) {
        for (std::size_t from = 0; from < count; from += turn) {
            for (int i = 0; i < 2; ++i) {
                const bool oursFirst = (i + from / turn) % 2 == 0;
                const auto start = std::chrono::steady_clock::now();
                for (std::size_t a = from; a < std::min(from + turn, count); ++a) {
                    if (oursFirst)
                        ours(a);
                    else
                        theirs(a);
                }
                nanoseconds[oursFirst] +=
                    std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            }
        }
    }
    const double lookUps = static_cast<double>(state.iterations() * count);
    state.counters["ours_ns"] = nanoseconds[1] / lookUps;
    state.counters["libmaxminddb_ns"] = nanoseconds[0] / lookUps;
    state.counters["ratio"] = nanoseconds[0] / nanoseconds[1];
}

// The country code and English city name by both readers, in turns. Before timing, every
// address's answers are compared; `mismatches` counts those that differ.
void CountryAndCityInTurns(benchmark::State& state) {
    if (skipWithoutDatabase(state)) return;
    const auto reader = MMDBReader::open(cityDatabase());
    MMDB_s database;
    if (!reader || MMDB_open(cityDatabase().c_str(), MMDB_MODE_MMAP, &database) != MMDB_SUCCESS)
        return state.SkipWithError("the city database does not open");
    const auto& addresses = randomAddresses();
    std::size_t mismatches = 0;
    for (const auto address : addresses)
        mismatches += ourPlace(*reader, address) != libmaxminddbPlace(database, address);
    timeInTurns(
        state, [&](std::size_t a) { benchmark::DoNotOptimize(ourPlace(*reader, addresses[a])); },
        [&](std::size_t a) { benchmark::DoNotOptimize(libmaxminddbPlace(database, addresses[a])); });
    MMDB_close(&database);
    state.counters["mismatches"] = static_cast<double>(mismatches);
}
BENCHMARK(CountryAndCityInTurns)->Unit(benchmark::kMillisecond)->Iterations(2);

// libmaxminddb reading what the resolver reads of a city record: the location's latitude and
// longitude, the English city name and the country code.
struct FourValues {
    double latitude = 0, longitude = 0;
    std::string city, country;
};

FourValues libmaxminddbFourValues(MMDB_s& database, std::uint32_t address) {
    const auto result = libmaxminddbRecord(database, address);
    FourValues values;
    if (!result.found_entry) return values;
    auto entry = result.entry;
    MMDB_entry_data_s data;
    if (MMDB_get_value(&entry, &data, "location", "latitude", nullptr) != MMDB_SUCCESS || !data.has_data ||
        data.type != MMDB_DATA_TYPE_DOUBLE)
        return values;
    values.latitude = data.double_value;
    if (MMDB_get_value(&entry, &data, "location", "longitude", nullptr) != MMDB_SUCCESS || !data.has_data ||
        data.type != MMDB_DATA_TYPE_DOUBLE)
        return values;
    values.longitude = data.double_value;
    if (MMDB_get_value(&entry, &data, "city", "names", "en", nullptr) == MMDB_SUCCESS && data.has_data &&
        data.type == MMDB_DATA_TYPE_UTF8_STRING)
        values.city.assign(data.utf8_string, data.data_size);
    if (MMDB_get_value(&entry, &data, "country", "iso_code", nullptr) == MMDB_SUCCESS && data.has_data &&
        data.type == MMDB_DATA_TYPE_UTF8_STRING)
        values.country.assign(data.utf8_string, data.data_size);
    return values;
}

bool sameValues(const std::optional<tolva::GeoResult>& ours, const FourValues& theirs) {
    if (!ours) return theirs.latitude == 0 && theirs.longitude == 0;
    return ours->coord.lat == theirs.latitude && ours->coord.lon == theirs.longitude &&
           ours->city.value_or("") == theirs.city && ours->country.value_or("") == theirs.country;
}

// The resolver as the connection store calls it, with a new address each time (parsing its
// text, its lock and its remembered answers included), beside libmaxminddb reading the same four
// values from an address already in binary form.
void resolverAndLibmaxminddbInTurns(benchmark::State& state, const std::vector<std::uint32_t>& addresses) {
    if (skipWithoutDatabase(state)) return;
    auto opened = MMDBReader::open(cityDatabase());
    MMDB_s database;
    if (!opened || MMDB_open(cityDatabase().c_str(), MMDB_MODE_MMAP, &database) != MMDB_SUCCESS)
        return state.SkipWithError("the city database does not open");
    const auto reader = std::make_shared<const MMDBReader>(std::move(*opened));
    std::vector<std::string> texts;
    texts.reserve(addresses.size());
    for (const auto address : addresses) texts.push_back(v4(address).description());
    // The first touch of the file's pages, and a check that both read the same places.
    std::size_t mismatches = 0;
    {
        const tolva::MMDBGeoResolver checked(reader, nullptr, {});
        for (std::size_t i = 0; i < addresses.size(); ++i)
            mismatches += !sameValues(checked.resolve(texts[i]), libmaxminddbFourValues(database, addresses[i]));
    }
    // The timed passes start with nothing remembered.
    const tolva::MMDBGeoResolver resolver(reader, nullptr, {});
    timeInTurns(
        state, [&](std::size_t a) { benchmark::DoNotOptimize(resolver.resolve(texts[a])); },
        [&](std::size_t a) { benchmark::DoNotOptimize(libmaxminddbFourValues(database, addresses[a])); },
        addresses.size());
    MMDB_close(&database);
    state.counters["mismatches"] = static_cast<double>(mismatches);
}

void ResolverFourValuesInTurns(benchmark::State& state) { resolverAndLibmaxminddbInTurns(state, randomAddresses()); }
BENCHMARK(ResolverFourValuesInTurns)->Unit(benchmark::kMillisecond)->Iterations(2);

// A million look-ups of 10,000 destinations, as programs ask again for the servers they talk to:
// the k-th destination comes up in proportion to 1/k (a few servers very often, a long tail).
const std::vector<std::uint32_t>& repeatedAddresses() {
    static const std::vector<std::uint32_t> addresses = [] {
        constexpr std::size_t destinations = 10'000;
        std::vector<double> weights(destinations);
        for (std::size_t k = 0; k < destinations; ++k) weights[k] = 1.0 / static_cast<double>(k + 1);
        std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
        std::mt19937 random(20'261'217);
        std::vector<std::uint32_t> result(addressCount);
        for (auto& address : result) address = randomAddresses()[pick(random)];
        return result;
    }();
    return addresses;
}

// The same comparison on repeated destinations: the resolver answers most from what it
// remembers, where libmaxminddb looks each one up again (in caches its earlier look-ups warmed).
void ResolverFourValuesRepeatedInTurns(benchmark::State& state) {
    resolverAndLibmaxminddbInTurns(state, repeatedAddresses());
}
BENCHMARK(ResolverFourValuesRepeatedInTurns)->Unit(benchmark::kMillisecond)->Iterations(2);

// The tree walk alone, to the record's position: what the two readers do before the data
// section, so the country-and-city figures can be split into tree and data.
void ourTreeWalk(benchmark::State& state) {
    withOurReader(state, [](const MMDBReader& reader, std::uint32_t address) {
        const auto record = reader.record(v4(address));
        benchmark::DoNotOptimize(record);
        return record && *record;
    });
}
BENCHMARK(ourTreeWalk)->Unit(benchmark::kMillisecond);

void libmaxminddbTreeWalk(benchmark::State& state) {
    withLibmaxminddb(state, [](MMDB_s& database, std::uint32_t address) {
        const auto result = libmaxminddbRecord(database, address);
        benchmark::DoNotOptimize(result.entry.offset);
        return result.found_entry;
    });
}
BENCHMARK(libmaxminddbTreeWalk)->Unit(benchmark::kMillisecond);

// The whole record decoded, as the reader's plain look-up gives it.
void ourWholeRecord(benchmark::State& state) {
    withOurReader(state, [](const MMDBReader& reader, std::uint32_t address) {
        const auto value = reader.value(v4(address));
        benchmark::DoNotOptimize(value);
        return value && *value;
    });
}
BENCHMARK(ourWholeRecord)->Unit(benchmark::kMillisecond);

void libmaxminddbWholeRecord(benchmark::State& state) {
    withLibmaxminddb(state, [](MMDB_s& database, std::uint32_t address) {
        auto result = libmaxminddbRecord(database, address);
        if (!result.found_entry) return false;
        MMDB_entry_data_list_s* list = nullptr;
        const bool decoded = MMDB_get_entry_data_list(&result.entry, &list) == MMDB_SUCCESS;
        benchmark::DoNotOptimize(list);
        MMDB_free_entry_data_list(list);
        return decoded;
    });
}
BENCHMARK(libmaxminddbWholeRecord)->Unit(benchmark::kMillisecond);

// The resolver on a cold cache: what the connection store pays for a new destination.
void resolverNewAddresses(benchmark::State& state) {
    if (skipWithoutDatabase(state)) return;
    const auto& addresses = randomAddresses();
    std::vector<std::string> texts;
    texts.reserve(addresses.size());
    for (const auto address : addresses) texts.push_back(v4(address).description());
    for (auto _ : state) {
        state.PauseTiming();
        const auto resolver = tolva::MMDBGeoResolver::open(cityDatabase(), std::nullopt, {});
        state.ResumeTiming();
        for (const auto& text : texts) benchmark::DoNotOptimize(resolver->resolve(text));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(resolverNewAddresses)->Unit(benchmark::kMillisecond);

void ourOpen(benchmark::State& state) {
    if (skipWithoutDatabase(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(MMDBReader::open(cityDatabase()));
}
BENCHMARK(ourOpen)->Unit(benchmark::kMicrosecond);

void libmaxminddbOpen(benchmark::State& state) {
    if (skipWithoutDatabase(state)) return;
    for (auto _ : state) {
        MMDB_s database;
        if (MMDB_open(cityDatabase().c_str(), MMDB_MODE_MMAP, &database) == MMDB_SUCCESS) MMDB_close(&database);
    }
}
BENCHMARK(libmaxminddbOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
