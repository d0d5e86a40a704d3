#include <gtest/gtest.h>
#include <maxminddb.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "places/Cities.h"
#include "support/TestPaths.h"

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

// A name without its accents: the city database spells some cities in plain letters.
std::string plain(const std::string& name) {
    QString folded;
    for (const QChar c : QString::fromStdString(name).normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing) folded += c;
    }
    return folded.toStdString();
}

// Every distinct record of a MaxMind DB, found by walking its search tree.
std::vector<MMDB_entry_s> records(MMDB_s& db) {
    std::vector<bool> seen(db.metadata.node_count);
    std::unordered_set<uint32_t> offsets;
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
        const auto at = pending.back();
        pending.pop_back();
        if (at >= seen.size() || seen[at]) continue;
        seen[at] = true;
        MMDB_search_node_s node;
        if (MMDB_read_node(&db, at, &node) != MMDB_SUCCESS) break;
        for (const auto& [record, type, entry] :
             {std::tuple{node.left_record, node.left_record_type, node.left_record_entry},
              std::tuple{node.right_record, node.right_record_type, node.right_record_entry}}) {
            if (type == MMDB_RECORD_TYPE_SEARCH_NODE) pending.push_back(static_cast<uint32_t>(record));
            if (type == MMDB_RECORD_TYPE_DATA) offsets.insert(entry.offset);
        }
    }
    std::vector<MMDB_entry_s> found;
    for (const auto offset : offsets) found.push_back({&db, offset});
    return found;
}

std::optional<std::string> text(MMDB_entry_s entry, const char* const* path) {
    MMDB_entry_data_s value;
    if (MMDB_aget_value(&entry, &value, path) != MMDB_SUCCESS || !value.has_data ||
        value.type != MMDB_DATA_TYPE_UTF8_STRING) {
        return std::nullopt;
    }
    return std::string(value.utf8_string, value.data_size);
}

std::optional<double> number(MMDB_entry_s entry, const char* const* path) {
    MMDB_entry_data_s value;
    if (MMDB_aget_value(&entry, &value, path) != MMDB_SUCCESS || !value.has_data ||
        value.type != MMDB_DATA_TYPE_DOUBLE) {
        return std::nullopt;
    }
    return value.double_value;
}

// Each city of the table lies where the real city database places the networks of that city
// (its name may go on, as in "Frankfurt am Main", and a city that is its own country may have
// none): within a quarter of a degree, under 30 km, of one, as the database's own positions of a
// large city spread that far. A mistyped coordinate, a lost sign or a wrong country code puts a
// city far from all of them.
TEST(Cities, EachCityIsWhereTheCityDatabasePlacesIt) {
    if (!std::filesystem::exists(TOLVA_CITY_DATABASE)) GTEST_SKIP() << "no city database: run scripts/setup";
    MMDB_s db;
    ASSERT_EQ(MMDB_open(TOLVA_CITY_DATABASE, MMDB_MODE_MMAP, &db), MMDB_SUCCESS);
    struct Place {
        double lat, lon;
        std::string city;
    };
    std::map<std::string, std::vector<Place>> byCountry;
    static const char* const country[] = {"country", "iso_code", nullptr};
    static const char* const city[] = {"city", "names", "en", nullptr};
    static const char* const latitude[] = {"location", "latitude", nullptr};
    static const char* const longitude[] = {"location", "longitude", nullptr};
    for (const auto& record : records(db)) {
        const auto code = text(record, country);
        const auto lat = number(record, latitude), lon = number(record, longitude);
        if (code && lat && lon) byCountry[*code].push_back({*lat, *lon, plain(text(record, city).value_or(""))});
    }
    MMDB_close(&db);
    ASSERT_GT(byCountry.size(), 200u) << "the walk found the countries";

    for (const auto& entry : Cities::all()) {
        const Place* nearest = nullptr;
        double distance = 360;
        const auto name = plain(entry.name);
        for (const auto& place : byCountry[entry.country]) {
            if (!place.city.empty() && !place.city.starts_with(name)) continue;
            const auto apart = std::max(std::abs(place.lat - entry.lat), std::abs(place.lon - entry.lon));
            if (apart < distance) std::tie(nearest, distance) = std::tuple(&place, apart);
        }
        EXPECT_LE(distance, 0.25) << entry.name << ", " << entry.country << ": nearest "
                                  << (nearest ? nearest->city : "none");
    }
}

}  // namespace
}  // namespace sentora
