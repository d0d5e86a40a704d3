#include "connections/HostLists.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "naming/ConnectionFilter.h"
#include "rules/BuiltInRuleIDs.h"

namespace sentora::HostLists {
namespace {

// A host row as the shared filter sees it.
struct FilterRow {
    const HostSummary* summary;

    const std::string& appKey() const { return summary->key.appKey; }
    tolva::Category category() const { return summary->category; }
    std::uint64_t totalBytes() const { return summary->totalBytes(); }
};

bool withoutValidSignature(const tolva::AppIdentity& app) {
    return (!app.signingID || app.signatureInvalid) && !app.isPlatformBinary;
}

}  // namespace

std::vector<AppSummary> apps(std::span<const HostSummary> hosts) {
    std::unordered_map<std::string_view, AppSummary> byKey;
    for (const auto& host : hosts) {
        auto [entry, isNew] = byKey.try_emplace(host.key.appKey);
        if (isNew) {
            entry->second.key = host.key.appKey;
            entry->second.app = host.app;
        }
        entry->second.bytes += host.totalBytes();
        entry->second.hosts += 1;
    }
    struct Ranked {
        AppSummary summary;
        std::string name;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(byKey.size());
    for (auto& [key, summary] : byKey) {
        auto name = summary.app->displayName();
        ranked.push_back({std::move(summary), std::move(name)});
    }
    std::ranges::sort(ranked, [](const Ranked& a, const Ranked& b) {
        if (a.summary.bytes != b.summary.bytes) return a.summary.bytes > b.summary.bytes;
        if (a.name != b.name) return a.name > b.name;
        return a.summary.key < b.summary.key;  // a fixed order for equals, so lists never flicker
    });
    std::vector<AppSummary> result;
    result.reserve(ranked.size());
    for (auto& entry : ranked) result.push_back(std::move(entry.summary));
    return result;
}

HostTotals totals(std::span<const HostSummary> hosts) {
    HostTotals totals;
    std::unordered_set<std::string_view> unsignedApps;
    for (const auto& host : hosts) {
        if (host.verdict) {
            totals.decided += 1;
            if (host.lastRuleID || host.app->isPlatformBinary) totals.covered += 1;
        }
        if (host.category == tolva::Category::telemetry) {
            totals.telemetrySeen += 1;
            if (host.verdict == tolva::Action::deny) {
                totals.telemetryBlocked += 1;
                totals.trackersBlocked += std::max<std::int64_t>(host.blockedCount, 1);
            }
        }
        if (host.verdict == tolva::Action::allow && withoutValidSignature(host.app)) {
            unsignedApps.insert(host.key.appKey);
        }
        if (host.lastRuleID == tolva::BuiltInRuleIDs::threat || host.lastRuleID == tolva::BuiltInRuleIDs::inspection) {
            totals.threatsBlocked += 1;
        }
    }
    totals.unsignedAppsAllowed = static_cast<std::int64_t>(unsignedApps.size());
    return totals;
}

Rows suggestions(std::span<const HostSummary> hosts) {
    Rows rows;
    for (const auto& host : hosts) {
        if (host.unmatched) rows.push_back(&host);
    }
    std::ranges::stable_sort(rows,
                             [](const HostSummary* a, const HostSummary* b) { return a->lastSeen > b->lastSeen; });
    return rows;
}

Rows filtered(std::span<const HostSummary> hosts, const std::optional<std::string>& app,
              const std::set<tolva::Category>& hidden) {
    std::vector<FilterRow> all;
    all.reserve(hosts.size());
    for (const auto& host : hosts) all.push_back({&host});
    const auto kept = tolva::filterHosts(all, app, hidden);
    Rows rows;
    rows.reserve(kept.size());
    for (const auto& row : kept) rows.push_back(row.summary);
    return rows;
}

Rows inCountry(Rows rows, const std::optional<std::string>& country) {
    if (!country) return rows;
    std::erase_if(rows, [&](const HostSummary* host) { return !host->geo || host->geo->country != country; });
    return rows;
}

std::map<tolva::Category, std::uint64_t> bytesByCategory(const Rows& rows) {
    std::map<tolva::Category, std::uint64_t> bytes;
    for (const auto* host : rows) bytes[host->category] += host->totalBytes();
    return bytes;
}

}  // namespace sentora::HostLists
