#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Date.h"

namespace tolva {

// Per app, the destinations seen so far: enough to call a destination new or its country
// unusual for that app.
struct AppHostStats {
    // One destination of one app.
    struct Row {
        std::string appKey;
        std::optional<std::string> country;  // country code of its location
        Date firstSeen;
    };

    int hostCount = 0;
    Date earliest = Date::distantFuture();  // earliest first sighting; the distant future when none
    std::unordered_map<std::string, int> countryCounts;
    int countryTotal = 0;  // destinations with a known country

    // The statistics of every app in the rows, by app key.
    static std::unordered_map<std::string, AppHostStats> build(const std::vector<Row>& rows);

    // A destination first seen more than five minutes after the app's first, once it has at
    // least four.
    bool isNewDestination(Date firstSeen) const;
    // A country under 5 % of the app's destinations, once ten have a known country.
    bool isUnusualCountry(const std::optional<std::string>& country) const;
    // The country's share of the app's destinations; 1 when the country is unknown.
    double countryShare(const std::optional<std::string>& country) const;

    friend bool operator==(const AppHostStats&, const AppHostStats&) = default;
};

}  // namespace tolva
