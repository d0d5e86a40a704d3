/*
 * Folds rows of app and destination into per-app counts in one pass, then judges from those counts
 * whether a destination is new or its country unusual for the app. Rows are counted as given, so a
 * destination listed twice counts twice.
 */
#include "risk/AppHostStats.h"

#include <algorithm>

namespace tolva {
namespace {

constexpr int minimumHostsForNovelty = 4;
constexpr double noveltyDelaySeconds = 300;
constexpr int minimumCountriesForRarity = 10;
constexpr double rareCountryShare = 0.05;

int countOf(const AppHostStats& stats, const std::string& country) {
    const auto found = stats.countryCounts.find(country);
    return found == stats.countryCounts.end() ? 0 : found->second;
}

}  // namespace

std::unordered_map<std::string, AppHostStats> AppHostStats::build(const std::vector<Row>& rows) {
    std::unordered_map<std::string, AppHostStats> statsByApp;
    for (const Row& row : rows) {
        AppHostStats& stats = statsByApp[row.appKey];
        stats.hostCount += 1;
        stats.earliest = std::min(stats.earliest, row.firstSeen);
        if (row.country) {
            stats.countryCounts[*row.country] += 1;
            stats.countryTotal += 1;
        }
    }
    return statsByApp;
}

bool AppHostStats::isNewDestination(Date firstSeen) const {
    return hostCount >= minimumHostsForNovelty && firstSeen > earliest.addingSeconds(noveltyDelaySeconds);
}

bool AppHostStats::isUnusualCountry(const std::optional<std::string>& country) const {
    if (countryTotal < minimumCountriesForRarity || !country) return false;
    // The share must be strictly below the limit: one destination of 20 is exactly 5 % and not
    // unusual, one of 21 is.
    return static_cast<double>(countOf(*this, *country)) / countryTotal < rareCountryShare;
}

double AppHostStats::countryShare(const std::optional<std::string>& country) const {
    if (!country) return 1.0;
    // The divisor is at least 1, so an app without known countries gets 0 instead of a division by
    // zero.
    return static_cast<double>(countOf(*this, *country)) / std::max(countryTotal, 1);
}

}  // namespace tolva
