/*
 * Condenses a list of hosts into one ranked entry per country with its counts, mean position,
 * localized name and surge. The first pass adds each host to its country's running sums; the
 * second turns the sums into tallies, and only then are they sorted, since ranking needs the
 * finished totals, names and surges. Hosts without a country are left out.
 */
#include "globe/CountryTally.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

#include "connections/HostSummary.h"
#include "locale/LocaleNames.h"

namespace sentora {
namespace {

constexpr double degrees = std::numbers::pi / 180;

// A country's running sums while tallying.
struct Acc {
    // A view of the code held by the country's first host; the tally makes its own copy.
    std::string_view code;
    std::int64_t requests = 0;
    std::int64_t blocked = 0;
    double lat = 0;  // weight × latitude
    double x = 0;    // weight × cosine of the longitude
    double y = 0;    // weight × sine of the longitude
};

}  // namespace

std::vector<CountryTally> CountryTally::tally(std::span<const HostSummary* const> hosts, const CountrySurges& surges,
                                              const tolva::Locale& locale) {
    // Countries are few and hosts many: each host finds its country's slot once.
    std::unordered_map<std::string_view, std::size_t> slots;
    std::vector<Acc> byCountry;
    // The pointers are followed without a check, so none may be null.
    for (const HostSummary* host : hosts) {
        if (!host->geo || !host->geo->country) continue;
        const std::string_view code = *host->geo->country;
        // The size taken here is the index the new entry gets on the next line. Indices stay valid
        // when the vector grows, which pointers to its entries would not.
        const auto [slot, added] = slots.try_emplace(code, byCountry.size());
        if (added) byCountry.push_back({.code = code});
        // A host with no connections still weighs 1, so it counts in `requests` and pulls on the
        // position, and no country ends with a sum of zero.
        const std::int64_t weight = std::max<std::int64_t>(host->openedCount + host->blockedCount, 1);
        const tolva::Coord coord = host->geo->coord;
        Acc& acc = byCountry[slot->second];
        acc.requests += weight;
        acc.blocked += host->blockedCount;
        acc.lat += static_cast<double>(weight) * coord.lat;
        // Longitudes wrap at 180, so they are averaged as directions. Equal weights at 170 and
        // -170 give 180, where a plain mean would give 0, on the far side of the globe.
        acc.x += static_cast<double>(weight) * std::cos(coord.lon * degrees);
        acc.y += static_cast<double>(weight) * std::sin(coord.lon * degrees);
    }
    std::vector<CountryTally> tallies;
    tallies.reserve(byCountry.size());
    for (Acc& acc : byCountry) {
        CountryTally tally;
        tally.code = std::string(acc.code);
        tally.name = tolva::LocaleNames::region(acc.code, locale).value_or(tally.code);
        tally.requests = acc.requests;
        tally.blocked = acc.blocked;
        // Latitude does not wrap, so a weighted mean will do: 10 with weight 3 and 50 with weight
        // 1 give 20.
        tally.lat = acc.lat / static_cast<double>(std::max<std::int64_t>(acc.requests, 1));
        tally.lon = std::atan2(acc.y, acc.x) / degrees;
        if (const auto surge = surges.find(tally.code); surge != surges.end()) tally.surge = surge->second;
        tallies.push_back(std::move(tally));
    }
    // Equals are ordered by code, so the list never flickers between them.
    std::sort(tallies.begin(), tallies.end(), [](const CountryTally& a, const CountryTally& b) {
        // Asked both ways; the code decides only when neither ranks before the other.
        if (ranksBefore(a, b)) return true;
        if (ranksBefore(b, a)) return false;
        return a.code < b.code;
    });
    return tallies;
}

bool CountryTally::ranksBefore(const CountryTally& a, const CountryTally& b) {
    // A surging country precedes every calm one, however many requests that has. Two surging ones
    // compare by rate alone, so equal rates are a tie here.
    if (a.surge.has_value() != b.surge.has_value()) return a.surge.has_value();
    if (a.surge) return a.surge->perSecond() > b.surge->perSecond();
    if (a.requests != b.requests) return a.requests > b.requests;
    return a.name < b.name;
}

}  // namespace sentora
