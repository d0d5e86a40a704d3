#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <maxminddb.h>
#include <netinet/in.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "geo/MMDBGeoResolver.h"
#include "geo/MMDBReader.h"

// Our MaxMind DB reader beside libmaxminddb on the real city database that scripts/setup
// fetches, with the same million random IPv4 addresses: the country code and English city
// name of each, and the time to open the file.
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

// Runs `lookUp(reader, address)` for each random address with our reader.
template <class LookUp>
void withOurReader(benchmark::State& state, LookUp&& lookUp) {
    if (skipWithoutDatabase(state)) return;
    const auto reader = MMDBReader::open(cityDatabase());
    if (!reader) return state.SkipWithError("the city database does not open");
    const auto& addresses = randomAddresses();
    for (auto _ : state) {
        for (const auto address : addresses) lookUp(*reader, address);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}

// Runs `lookUp(database, result)` with libmaxminddb's look-up result of each random address.
template <class LookUp>
void withLibmaxminddb(benchmark::State& state, LookUp&& lookUp) {
    if (skipWithoutDatabase(state)) return;
    MMDB_s database;
    if (MMDB_open(cityDatabase().c_str(), MMDB_MODE_MMAP, &database) != MMDB_SUCCESS)
        return state.SkipWithError("libmaxminddb cannot open the city database");
    const auto& addresses = randomAddresses();
    for (auto _ : state) {
        for (const auto address : addresses) {
            sockaddr_in socket{};
            socket.sin_family = AF_INET;
            socket.sin_addr.s_addr = htonl(address);
            int error = 0;
            MMDB_lookup_result_s result = MMDB_lookup_sockaddr(&database, reinterpret_cast<sockaddr*>(&socket), &error);
            if (error != MMDB_SUCCESS) result.found_entry = false;
            lookUp(result);
        }
    }
    MMDB_close(&database);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}

void countFound(benchmark::State& state, std::size_t found) {
    state.counters["found"] =
        static_cast<double>(found) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

void ourCountryAndCity(benchmark::State& state) {
    std::size_t found = 0;
    withOurReader(state, [&](const MMDBReader& reader, std::uint32_t address) {
        const auto record = reader.record(v4(address));
        if (!record || !*record) return;
        static constexpr std::string_view parts[] = {"country", "city"};
        std::optional<MMDBReader::Entry> entries[2];
        if (!reader.fields(**record, parts, entries)) return;
        const auto country = entries[0] ? reader.field(*entries[0], "iso_code") : std::nullopt;
        const auto city = entries[1] ? reader.path(*entries[1], {"names", "en"}) : std::nullopt;
        if (country && *country) {
            const auto code = reader.decode(**country);
            benchmark::DoNotOptimize(code);
            found += code.has_value();
        }
        if (city && *city) {
            const auto name = reader.decode(**city);
            benchmark::DoNotOptimize(name);
        }
    });
    countFound(state, found);
}
BENCHMARK(ourCountryAndCity)->Unit(benchmark::kMillisecond);

void libmaxminddbCountryAndCity(benchmark::State& state) {
    std::size_t found = 0;
    withLibmaxminddb(state, [&](MMDB_lookup_result_s& result) {
        if (!result.found_entry) return;
        MMDB_entry_data_s country, city;
        if (MMDB_get_value(&result.entry, &country, "country", "iso_code", nullptr) == MMDB_SUCCESS &&
            country.has_data) {
            const std::string code(country.utf8_string, country.data_size);
            benchmark::DoNotOptimize(code);
            ++found;
        }
        if (MMDB_get_value(&result.entry, &city, "city", "names", "en", nullptr) == MMDB_SUCCESS && city.has_data) {
            const std::string name(city.utf8_string, city.data_size);
            benchmark::DoNotOptimize(name);
        }
    });
    countFound(state, found);
}
BENCHMARK(libmaxminddbCountryAndCity)->Unit(benchmark::kMillisecond);

// The tree walk alone, to the record's position: what the two readers do before the data
// section, so the country-and-city figures can be split into tree and data.
void ourTreeWalk(benchmark::State& state) {
    withOurReader(state, [](const MMDBReader& reader, std::uint32_t address) {
        benchmark::DoNotOptimize(reader.record(v4(address)));
    });
}
BENCHMARK(ourTreeWalk)->Unit(benchmark::kMillisecond);

void libmaxminddbTreeWalk(benchmark::State& state) {
    withLibmaxminddb(state, [](MMDB_lookup_result_s& result) { benchmark::DoNotOptimize(result.entry.offset); });
}
BENCHMARK(libmaxminddbTreeWalk)->Unit(benchmark::kMillisecond);

// The whole record decoded, as the reader's plain look-up gives it.
void ourWholeRecord(benchmark::State& state) {
    withOurReader(state, [](const MMDBReader& reader, std::uint32_t address) {
        benchmark::DoNotOptimize(reader.value(v4(address)));
    });
}
BENCHMARK(ourWholeRecord)->Unit(benchmark::kMillisecond);

void libmaxminddbWholeRecord(benchmark::State& state) {
    withLibmaxminddb(state, [](MMDB_lookup_result_s& result) {
        if (!result.found_entry) return;
        MMDB_entry_data_list_s* list = nullptr;
        if (MMDB_get_entry_data_list(&result.entry, &list) == MMDB_SUCCESS) benchmark::DoNotOptimize(list);
        MMDB_free_entry_data_list(list);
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
