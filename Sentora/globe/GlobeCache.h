#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "connections/HostKey.h"
#include "geo/Coord.h"
#include "globe/GlobeCanvas.h"
#include "globe/GlobeSpace.h"

namespace sentora {

struct LandDots;

// What a globe keeps from frame to frame: the land as dots sorted into brightness buckets for
// the view they were built for, and the points of every connection's arc. One per globe view,
// used on the GUI thread only.
class GlobeCache {
public:
    static constexpr std::size_t bucketCount = 8;
    // Past this many arcs the memo is emptied whole before the next is kept.
    static constexpr std::size_t arcMemoLimit = 5'000;
    static constexpr int arcSegments = 48;

    // The view the buckets were built for.
    struct ViewKey {
        double lat0 = 0;
        double lon0 = 0;
        double radius = 0;
        double cx = 0;
        double cy = 0;

        friend bool operator==(const ViewKey&, const ViewKey&) = default;
    };
    using Points = std::shared_ptr<const ArcPath>;
    struct ArcEntry {
        tolva::Coord from;
        tolva::Coord to;
        Points points;
    };

    // The application's land.
    GlobeCache();
    // Another land; it outlives the cache.
    explicit GlobeCache(const LandDots& land) : land_(&land) {}

    const LandDots& land() const;

    std::optional<ViewKey> key;
    // The sun position the buckets were built for; none when built without day and night.
    std::optional<double> sunKey;
    // The dots of each bucket in points, each bucket filled as one shape: day side and night
    // side, darkest first.
    using Bucket = std::vector<GlobeCanvas::Circle>;
    std::array<Bucket, bucketCount> buckets;
    std::array<Bucket, bucketCount> nightBuckets;
    // How often the buckets were built.
    std::uint64_t landBuilds = 0;

    // The arc from `from` to `to` (degrees), computed once per destination and coordinates.
    Points arc(const HostKey& host, tolva::Coord from, tolva::Coord to);
    std::size_t arcCount() const { return arcs_.size(); }

private:
    const LandDots* land_ = nullptr;
    std::unordered_map<HostKey, ArcEntry, HostKeyHash, HostKeyEqual> arcs_;
};

}  // namespace sentora
