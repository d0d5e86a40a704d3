#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "traffic/UploadSurgeDetector.h"

namespace tolva {
class Locale;
}

namespace sentora {

struct HostSummary;

// Upload surges by country code.
using CountrySurges = std::map<std::string, tolva::UploadSurge>;

// One country's share of the current connections: its requests and blocks, where its traffic
// lies on the globe, and whether uploads to it surge.
struct CountryTally {
    std::string code;  // region code of the hosts' location
    std::string name;  // the locale's name for it, else the code
    std::int64_t requests = 0;
    std::int64_t blocked = 0;
    double lat = 0;  // weighted mean, degrees
    double lon = 0;  // weighted circular mean, degrees within -180…180
    std::optional<tolva::UploadSurge> surge;

    friend bool operator==(const CountryTally&, const CountryTally&) = default;

    // The located hosts grouped by country, surging countries first (the faster first), then by
    // requests and name. Each host weighs its opened and blocked flows, at least 1.
    static std::vector<CountryTally> tally(std::span<const HostSummary* const> hosts, const CountrySurges& surges,
                                           const tolva::Locale& locale);
    static bool ranksBefore(const CountryTally& a, const CountryTally& b);
};

}  // namespace sentora
