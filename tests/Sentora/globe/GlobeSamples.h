#pragma once

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connections/HostSummary.h"
#include "globe/GlobeArc.h"
#include "globe/GlobeRenderer.h"
#include "globe/GlobeSpace.h"

// Destinations, arcs and frames for the globe's tests, pictures and benchmarks.
namespace sentora::GlobeSamples {

inline const tolva::Coord paris{48.86, 2.35};

inline tolva::GeoResult place(double lat, double lon, std::optional<std::string> country) {
    tolva::GeoResult result;
    result.coord = {lat, lon};
    result.country = std::move(country);
    return result;
}

inline HostSummary host(std::string remote, std::optional<tolva::GeoResult> geo, std::uint64_t bytes = 1000,
                        std::string app = "T:app") {
    HostSummary summary;
    summary.key = {std::move(app), remote};
    summary.app = tolva::AppIdentity{.signingID = "org.example.app", .path = "/usr/bin/example"};
    summary.host = std::move(remote);
    summary.bytesIn = bytes;
    summary.geo = std::move(geo);
    return summary;
}

inline std::vector<const HostSummary*> pointers(const std::vector<HostSummary>& hosts) {
    std::vector<const HostSummary*> rows;
    for (const auto& host : hosts) rows.push_back(&host);
    return rows;
}

// An arc from Paris to `to` (degrees).
inline GlobeArc arc(std::string remote, tolva::Coord to, tolva::ArcStyle::Kind style = tolva::ArcStyle::Kind::allowed,
                    std::uint64_t bytes = 1000) {
    GlobeArc arc;
    arc.id = {"T:app", std::move(remote)};
    arc.points = arcPath(paris, to, 48);
    arc.categoryColor = QColor(103, 232, 249);
    arc.style = style;
    arc.bytes = bytes;
    arc.end = {to.lat * M_PI / 180, to.lon * M_PI / 180};
    return arc;
}

// A frame of 1200 × 900 points looking at Europe, with the sun over the Atlantic at dusk.
inline GlobeRenderer frame(double width = 1200, double height = 900) {
    GlobeRenderer frame;
    frame.ortho.lat0 = 0.75;
    frame.ortho.lon0 = 0.1;
    frame.ortho.radius = 0.42 * std::min(width, height);
    frame.ortho.center = {width / 2, height / 2};
    frame.origin = paris;
    frame.time = 700'000'000;
    frame.sun = tolva::Coord{10, -60};
    return frame;
}

// A small square picture in one colour: a stand-in logo or app icon.
inline QImage swatch(QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// `count` arcs spread over the visible side of `frame`'s globe, every fifth blocked, every
// seventh partly blocked, each with a brand (pins) and a live rate.
inline std::vector<GlobeArc> spread(std::size_t count) {
    std::vector<GlobeArc> arcs;
    for (std::size_t i = 0; i < count; ++i) {
        const double lat = -35 + std::fmod(static_cast<double>(i) * 37.0, 100.0);
        const double lon = -100 + std::fmod(static_cast<double>(i) * 53.0, 190.0);
        const auto style = i % 5 == 0   ? tolva::ArcStyle::Kind::blocked
                           : i % 7 == 0 ? tolva::ArcStyle::Kind::partlyBlocked
                                        : tolva::ArcStyle::Kind::allowed;
        GlobeArc sample = arc("host" + std::to_string(i) + ".example", {lat, lon}, style, 1000 + i * 977);
        sample.brand =
            tolva::Brand{"Brand " + std::to_string(i), "", static_cast<std::uint32_t>(0x3355AA + i * 0x1234)};
        sample.country = i % 3 == 0 ? "US" : "DE";
        arcs.push_back(std::move(sample));
    }
    return arcs;
}

}  // namespace sentora::GlobeSamples
