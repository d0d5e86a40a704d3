/*
 * Picks the destinations that get an arc and builds those arcs. `visibleArcs` ranks hosts by their
 * summaries, cuts the list to the limit and only then calls `makeArc`, which takes the path from
 * the cache and images, surges and capture from the sources. Both share `hasArc` and `styleOf`,
 * and `drawPriority` ranks a finished arc by the same `priorityOf`, so the cut and the drawing
 * order agree.
 */
#include "globe/GlobeArcs.h"

#include <algorithm>
#include <numbers>

#include "connections/HostSummary.h"
#include "globe/GlobeCache.h"
#include "globe/GlobeTheme.h"

namespace sentora::GlobeArcs {
namespace {

constexpr double degrees = std::numbers::pi / 180;

bool hasArc(const HostSummary& host, const tolva::GeoResult& home) { return host.geo && !(*host.geo == home); }

int priorityOf(bool selected, tolva::ArcStyle::Kind style) {
    // Tested before the style, so the selected destination survives the cut even when it is
    // allowed and has few bytes.
    if (selected) return 3;
    switch (style) {
        case tolva::ArcStyle::Kind::blocked: return 2;
        case tolva::ArcStyle::Kind::partlyBlocked: return 1;
        case tolva::ArcStyle::Kind::allowed: return 0;
    }
    return 0;
}

tolva::ArcStyle::Kind styleOf(const HostSummary& host) {
    // Capped at 1 before the cast, so a huge count can't overflow an `int`; the style learns only
    // whether anything was blocked.
    return tolva::ArcStyle::kind(host.verdict, static_cast<int>(std::min<std::int64_t>(host.blockedCount, 1)));
}

}  // namespace

bool countryHasSurge(std::string_view country, const CountrySurges& surges) {
    // The map's default comparison takes only its own key type, hence the temporary string.
    return surges.find(std::string(country)) != surges.end();
}

int drawPriority(const GlobeArc& arc, const std::optional<HostKey>& selected) {
    return priorityOf(selected && *selected == arc.id, arc.style);
}

bool drawsBefore(const GlobeArc& a, const GlobeArc& b, const std::optional<HostKey>& selected) {
    const int pa = drawPriority(a, selected), pb = drawPriority(b, selected);
    if (pa != pb) return pa > pb;
    return a.bytes > b.bytes;
}

std::optional<GlobeArc> makeArc(const HostSummary& host, const Sources& sources, GlobeCache& cache) {
    if (!hasArc(host, sources.home)) return std::nullopt;
    const tolva::GeoResult& place = *host.geo;
    GlobeArc arc;
    arc.id = host.key;
    arc.points = cache.arc(host.key, sources.home.coord, place.coord);
    // A surge overrides the category's colour; a place without a country can't surge.
    arc.categoryColor = place.country && countryHasSurge(*place.country, sources.surges) ? GlobePalette::surge
                                                                                         : globeColor(host.category);
    arc.style = styleOf(host);
    arc.bytes = host.totalBytes();
    arc.end = {place.coord.lat * degrees, place.coord.lon * degrees};
    arc.brand = host.brand;
    if (host.brand && sources.logo) arc.logo = sources.logo(*host.brand);
    if (sources.appIcon) arc.appIcon = sources.appIcon(host.app);
    const std::string appName = host.app->displayName();
    arc.label = host.brand ? host.brand->name + " \u00B7 " + appName : appName;
    arc.country = place.country;
    if (const auto devices = sources.capture.find(host.key); devices != sources.capture.end()) {
        arc.capture = devices->second;
    }
    return arc;
}

std::vector<GlobeArc> visibleArcs(std::span<const HostSummary* const> hosts, const Sources& sources,
                                  GlobeCache& cache) {
    // The cut is decided on what a destination's arc would be ranked by, so that only the arcs
    // kept are built.
    struct Candidate {
        const HostSummary* host;
        int priority;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(hosts.size());
    for (const HostSummary* host : hosts) {
        if (!hasArc(*host, sources.home)) continue;
        const bool selected = sources.selected && *sources.selected == host->key;
        candidates.push_back({host, priorityOf(selected, styleOf(*host))});
    }
    if (candidates.size() > limit) {
        const auto first = [](const Candidate& a, const Candidate& b) {
            if (a.priority != b.priority) return a.priority > b.priority;
            return a.host->totalBytes() > b.host->totalBytes();
        };
        // Sorts only the part that is kept: of 300 candidates the best 280 end up in drawing order
        // and the other 20, in no set order, are dropped by the resize.
        std::partial_sort(candidates.begin(), candidates.begin() + limit, candidates.end(), first);
        candidates.resize(limit);
    }
    std::vector<GlobeArc> arcs;
    arcs.reserve(candidates.size());
    for (const Candidate& candidate : candidates) {
        // Candidates have already passed `hasArc` with the same home, so the check merely unwraps
        // the result.
        if (auto arc = makeArc(*candidate.host, sources, cache)) arcs.push_back(std::move(*arc));
    }
    return arcs;
}

}  // namespace sentora::GlobeArcs
