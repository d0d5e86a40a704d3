#pragma once

#include <QPointF>
#include <QString>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "connections/TrafficCounters.h"
#include "globe/CountryTally.h"
#include "globe/GlobeRenderer.h"

namespace tolva {
class Locale;
}

namespace sentora {

class GlobeCanvas;
struct HostSummary;

// The ring of live traffic by country around the globe: a slice per country sized by its share
// of the live byte rate, at most six, and one for the rest.
namespace CountryRing {

// Below this many bytes a second in all there is no ring.
inline constexpr double minimumTotal = 1000;
inline constexpr std::size_t maxCountries = 6;
inline constexpr double minimumShare = 0.02;

// A destination's live rate; `host` is null when the store no longer has it.
struct LiveHost {
    const HostSummary* host = nullptr;
    LiveRate rate;
};

// The slice under the pointer.
struct Hover {
    std::string code;
    QPointF point;

    friend bool operator==(const Hover&, const Hover&) = default;
};

// The slices, laid out; empty below `minimumTotal`. Destinations without a country count nowhere.
std::vector<GlobeRenderer::RingSlice> slices(std::span<const LiveHost> live, const CountrySurges& surges);
// The hover after the pointer moved to `point` (none: it left the globe).
std::optional<Hover> hover(const GlobeRenderer& frame, std::optional<QPointF> point);

// "LIVE · 12 MB/s" above the ring, while it has slices.
std::optional<QString> caption(std::span<const GlobeRenderer::RingSlice> ring);
// The hovered slice's figures: "13% · 1.2 MB/s"; none without a slice of that country.
std::optional<QString> hoverFigures(std::span<const GlobeRenderer::RingSlice> ring, const Hover& hover,
                                    const tolva::Locale& locale);

// The caption, centred over the ring, and the hovered slice's label beside the pointer.
void drawCaption(GlobeCanvas& canvas, const GlobeRenderer& frame);
void drawHoverLabel(GlobeCanvas& canvas, const GlobeRenderer& frame, const Hover& hover, const QImage& flag,
                    const tolva::Locale& locale);

}  // namespace CountryRing

}  // namespace sentora
