/*
 * Falls back to the bundled land when given none, and reuses a host's arc until either of its ends
 * changes.
 */
#include "globe/GlobeCache.h"

#include "globe/LandDots.h"

namespace sentora {

GlobeCache::GlobeCache() = default;

const LandDots& GlobeCache::land() const { return land_ ? *land_ : LandDots::bundled(); }

GlobeCache::Points GlobeCache::arc(const HostKey& host, tolva::Coord from, tolva::Coord to) {
    if (const auto found = arcs_.find(host); found != arcs_.end()) {
        const ArcEntry& entry = found->second;
        if (entry.from == from && entry.to == to) return entry.points;
    }
    Points points = arcPath(from, to, arcSegments);
    // Shared ownership keeps points already handed out alive when the memo is emptied.
    if (arcs_.size() > arcMemoLimit) arcs_.clear();
    arcs_.insert_or_assign(host, ArcEntry{from, to, points});
    return points;
}

}  // namespace sentora
