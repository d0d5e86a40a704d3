#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geo/GeoResult.h"
#include "globe/CountryTally.h"
#include "globe/GlobeArc.h"

namespace tolva {
struct AppIdentity;
}

namespace sentora {

class GlobeCache;
struct HostSummary;

// The arcs the globe draws: one per located destination, from home, at most 280, the ones that
// matter most when there are more.
namespace GlobeArcs {

inline constexpr std::size_t limit = 280;

using CaptureByHost = std::unordered_map<HostKey, CaptureDevices, HostKeyHash, HostKeyEqual>;

// What the arcs are made from beside the destinations.
struct Sources {
    tolva::GeoResult home;
    CountrySurges surges;
    CaptureByHost capture;  // hosts whose app records while it talks to them
    std::optional<HostKey> selected;
    std::function<QImage(const tolva::Brand&)> logo;           // a null image until loaded
    std::function<QImage(const tolva::AppIdentity&)> appIcon;  // a null image when none
};

// The arcs of `hosts` (in their order while 280 or fewer; else the 280 that draw first, in that
// order). Destinations without a location, or at home, have none.
std::vector<GlobeArc> visibleArcs(std::span<const HostSummary* const> hosts, const Sources& sources, GlobeCache& cache);
std::optional<GlobeArc> makeArc(const HostSummary& host, const Sources& sources, GlobeCache& cache);
bool countryHasSurge(std::string_view country, const CountrySurges& surges);
// 3 for the selected destination, else 2 blocked, 1 partly blocked, 0 allowed.
int drawPriority(const GlobeArc& arc, const std::optional<HostKey>& selected);
// Higher priority first, then more bytes.
bool drawsBefore(const GlobeArc& a, const GlobeArc& b, const std::optional<HostKey>& selected);

}  // namespace GlobeArcs

}  // namespace sentora
