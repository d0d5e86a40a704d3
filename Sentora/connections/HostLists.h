#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "connections/HostSummary.h"
#include "connections/SharedText.h"

// The lists and counts the pages derive from the connection store's host table.
namespace sentora::HostLists {

// One app's destinations rolled up. Its key and identity are the rows' own copies, shared.
struct AppSummary {
    SharedText key;  // the app key
    Shared<tolva::AppIdentity> app;
    std::uint64_t bytes = 0;  // received and sent, over all its destinations
    std::int64_t hosts = 0;   // its destinations

    friend bool operator==(const AppSummary&, const AppSummary&) = default;
};

// Counts behind the security score, over every destination.
struct HostTotals {
    std::int64_t decided = 0;              // with a verdict
    std::int64_t covered = 0;              // decided by a rule, or by being system code
    std::int64_t telemetrySeen = 0;        // tracking destinations, decided or not
    std::int64_t telemetryBlocked = 0;     // tracking destinations denied
    std::int64_t trackersBlocked = 0;      // their blocked attempts, each destination at least 1
    std::int64_t unsignedAppsAllowed = 0;  // apps without a valid signature allowed somewhere
    std::int64_t threatsBlocked = 0;       // destinations the threat lists or inspection decided

    friend bool operator==(const HostTotals&, const HostTotals&) = default;
};

using Rows = std::vector<const HostSummary*>;

// Busiest app first; apps with equal bytes by display name, Z before A.
std::vector<AppSummary> apps(std::span<const HostSummary> hosts);
HostTotals totals(std::span<const HostSummary> hosts);
// Destinations still waiting for a rule, most recently seen first.
Rows suggestions(std::span<const HostSummary> hosts);
// The selected app's destinations (all when none is selected) outside the hidden categories,
// largest byte total first.
Rows filtered(std::span<const HostSummary> hosts, const std::optional<std::string>& app,
              const std::set<tolva::Category>& hidden);
// Those of `rows` located in `country`; `rows` itself when no country is selected.
Rows inCountry(Rows rows, const std::optional<std::string>& country);
// Bytes both ways per category; categories without a row are absent.
std::map<tolva::Category, std::uint64_t> bytesByCategory(const Rows& rows);

}  // namespace sentora::HostLists
