#include <algorithm>
#include <cmath>
#include <numbers>

#include "globe/GlobeCache.h"
#include "globe/GlobeCanvas.h"
#include "globe/GlobeRenderer.h"
#include "globe/GlobeSpace.h"
#include "globe/LandDots.h"

namespace sentora {
namespace {

constexpr double degrees = std::numbers::pi / 180;

// Light from the upper left and in front, fixed on the screen while the globe turns under it.
constexpr double lightX = -0.45112923640537694;
constexpr double lightY = 0.5513801778287941;
constexpr double lightZ = 0.7017565899639197;

// Dots this near the rim, or behind it, are never drawn.
constexpr double rimDepth = 0.02;

// The sun to a quarter of a degree: a still globe splits day from night again about once a
// minute, not every frame.
double sunKeyOf(tolva::Coord sun) { return std::round(4 * sun.lat) * 1000 + std::round(4 * sun.lon) / 4; }

void build(GlobeCache& cache, const GlobeRenderer& frame, const std::optional<tolva::Coord>& split) {
    // Emptied, not freed: a turning globe fills them again every frame.
    for (auto& bucket : cache.buckets) bucket.clear();
    for (auto& bucket : cache.nightBuckets) bucket.clear();
    const tolva::Ortho& ortho = frame.ortho;
    const double r = ortho.radius;
    const double size = std::max(r / 260, 0.7);
    const ViewRotation rotation(ortho);
    // The sun's unit vector, for the night test as a dot product.
    const SpacePoint sun = split ? SpacePoint::at(split->lat * degrees, split->lon * degrees) : SpacePoint{};
    for (const LandDots::Dot& dot : cache.land().dots) {
        const auto [x, y, z] = rotation.turn({dot.x, dot.y, dot.z});
        if (!(z > rimDepth)) continue;
        const double brightness = std::max(x * lightX + y * lightY + z * lightZ, 0.0);
        const auto bucket = GlobeRenderer::landBucket(brightness);
        const double radius = size * (0.55 + 0.45 * z);
        const bool night = split && dot.x * sun.x + dot.y * sun.y + dot.z * sun.z < -0.01;
        auto& dots = night ? cache.nightBuckets[bucket] : cache.buckets[bucket];
        dots.push_back({QPointF(ortho.center.x + x * r, ortho.center.y - y * r), radius});
    }
    ++cache.landBuilds;
}

}  // namespace

std::size_t GlobeRenderer::landBucket(double brightness) {
    return std::min(static_cast<std::size_t>(8 * brightness), GlobeCache::bucketCount - 1);
}

void GlobeRenderer::drawLand(GlobeCanvas& canvas, GlobeCache& cache) const {
    const std::optional<tolva::Coord> split = theme.eclipse ? std::nullopt : sun;
    const GlobeCache::ViewKey key{ortho.lat0, ortho.lon0, ortho.radius, ortho.center.x, ortho.center.y};
    const std::optional<double> sunKey = split ? std::optional(sunKeyOf(*split)) : std::nullopt;
    if (cache.key != key || cache.sunKey != sunKey) {
        build(cache, *this, split);
        cache.key = key;
        cache.sunKey = sunKey;
    }
    for (std::size_t i = 0; i < GlobeCache::bucketCount; ++i) {
        canvas.fillCircles(cache.buckets[i], faded(theme.dot, 0.1 + i * 0.6 / 7));
    }
    for (std::size_t i = 0; i < GlobeCache::bucketCount; ++i) {
        canvas.fillCircles(cache.nightBuckets[i], faded(GlobePalette::nightDots, 0.1 + i * 0.42 / 7));
    }
}

}  // namespace sentora
